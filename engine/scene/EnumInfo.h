// Enumerations that scene data names by enumerator (or by number). Register each enum once at
// start-up: EnumRegistry::Register<LevelType>("LevelType", {{"Career", LevelType::Career}, ...}).
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tf {

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;

    const std::string* NameOf(int value) const {
        for (auto& [n, v] : values)
            if (v == value) return &n;
        return nullptr;
    }
    bool ValueOf(const std::string& enumerator, int* out) const {
        for (auto& [n, v] : values)
            if (n == enumerator) {
                *out = v;
                return true;
            }
        return false;
    }
    // "Career, Transport, Survival", for messages.
    std::string Names() const {
        std::string s;
        for (auto& [n, v] : values) s += (s.empty() ? "" : ", ") + n;
        return s;
    }
};

class EnumRegistry {
public:
    template <class E>
    static void Register(const std::string& name,
                         std::initializer_list<std::pair<const char*, E>> enumerators) {
        auto info = std::make_unique<EnumInfo>();
        info->name = name;
        for (auto& [n, v] : enumerators) info->values.emplace_back(n, int(v));
        Slot<E>() = std::move(info);
    }
    // Null until E is registered.
    template <class E>
    static const EnumInfo* Get() {
        return Slot<E>().get();
    }

private:
    template <class E>
    static std::unique_ptr<EnumInfo>& Slot() {
        static std::unique_ptr<EnumInfo> info;
        return info;
    }
};

}  // namespace tf
