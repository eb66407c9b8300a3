/*
 * Keeps one map from name to shared material, built on first use so that static initialisation
 * order can't matter. No entry is null, because Put erases on null and GetOrCreate substitutes a
 * material.
 */
#include "engine/kits/MaterialLibrary.h"

#include <map>

namespace tf {
namespace {

std::map<std::string, MaterialPtr>& Entries() {
    static std::map<std::string, MaterialPtr> entries;
    return entries;
}

}  // namespace

MaterialPtr MaterialLibrary::Get(const std::string& name) {
    auto it = Entries().find(name);
    return it == Entries().end() ? nullptr : it->second;
}

void MaterialLibrary::Put(const std::string& name, MaterialPtr material) {
    if (!material) {
        Entries().erase(name);
        return;
    }
    Entries()[name] = std::move(material);
}

MaterialPtr MaterialLibrary::GetOrCreate(const std::string& name,
                                         const std::function<MaterialPtr()>& make) {
    if (MaterialPtr existing = Get(name)) return existing;
    MaterialPtr m = make ? make() : nullptr;
    // With no `make`, or one that returns null, the name gets a plain white material.
    if (!m) m = Material::Create({1, 1, 1, 1});
    // A name set by `make` stays, so it can differ from the library key.
    if (m->name.empty()) m->name = name;
    Entries()[name] = m;
    return m;
}

std::vector<std::string> MaterialLibrary::Names() {
    std::vector<std::string> out;
    for (const auto& [name, m] : Entries()) out.push_back(name);
    return out;
}

void MaterialLibrary::Clear() {
    Entries().clear();
}

}  // namespace tf
