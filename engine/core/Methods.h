// Bindable methods: behaviour operations that scene data may call by name (event lists, buttons,
// animation events), each with no argument or one bool / int / float / string / object argument.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Value.h"

namespace tf {

class GameObject;

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Value&)> invoke;
};

class MethodRegistry {
public:
    static void Register(const std::string& typeName, MethodInfo info);
    // Lookups on `derived` fall back to `base`.
    static void SetBaseType(const std::string& derived, const std::string& base);
    static const MethodInfo* Find(const std::string& typeName, const std::string& method);
    static std::vector<const MethodInfo*> MethodsOf(const std::string& typeName);

    // Registers T::method under `name` with its argument kind deduced.
    template <class T>
    static void Bind(const std::string& name, void (T::*method)()) {
        Register(T::kTypeName, {name, ArgKind::None, [method](Component& c, const Value&) {
                                    (static_cast<T&>(c).*method)();
                                }});
    }
    template <class T, class A>
    static void Bind(const std::string& name, void (T::*method)(A)) {
        using Arg = std::remove_cvref_t<A>;
        Register(T::kTypeName, {name, KindFor<Arg>(), [method](Component& c, const Value& v) {
                                    (static_cast<T&>(c).*method)(Convert<Arg>(v));
                                }});
    }

    template <class Arg>
    static constexpr ArgKind KindFor() {
        if constexpr (std::is_same_v<Arg, bool>)
            return ArgKind::Bool;
        else if constexpr (std::is_same_v<Arg, int>)
            return ArgKind::Int;
        else if constexpr (std::is_same_v<Arg, float>)
            return ArgKind::Float;
        else if constexpr (std::is_same_v<Arg, std::string>)
            return ArgKind::String;
        else
            return ArgKind::Object;
    }

    // Converts a bound argument to the parameter type; a missing or mismatched one gives the
    // type's default.
    template <class Arg>
    static Arg Convert(const Value& v) {
        if constexpr (std::is_same_v<Arg, bool> || std::is_same_v<Arg, int> ||
                      std::is_same_v<Arg, float> || std::is_same_v<Arg, std::string>) {
            if (auto* p = std::get_if<Arg>(&v)) return *p;
            if constexpr (std::is_same_v<Arg, float>)
                if (auto* i = std::get_if<int>(&v)) return float(*i);
            return Arg{};
        } else if constexpr (std::is_pointer_v<Arg>) {
            using T = std::remove_pointer_t<Arg>;
            if (auto* r = std::get_if<Ref<Object>>(&v)) return dynamic_cast<T*>(r->get());
            return nullptr;
        } else {
            static_assert(sizeof(Arg) == 0, "unsupported bindable argument type");
        }
    }
};

// Calls `method` on every behaviour of `target` whose type has it; returns how many were called.
int SendMessage(GameObject& target, const std::string& method, const Value& arg = {});

}  // namespace tf
