/*
 * Keeps one table of type descriptions by name and answers questions about their fields and bases.
 * A base is stored as a name and looked up again on each walk, so a derived type may be registered
 * before its base. One mutex guards the table and each lookup takes it anew, so code holding it
 * must not call base or the methods that walk the chain.
 */
#include "engine/scene/TypeInfo.h"

#include <map>
#include <set>

#include "engine/core/Log.h"

namespace tf {
namespace {

struct Types {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<TypeInfo>> byName;
    std::set<std::string> claimed;
    std::vector<std::string> doubles;
};

Types& Reg() {
    static Types t;
    return t;
}

}  // namespace

TypeInfo& TypeInfo::Base(const std::string& baseTypeName) {
    m_base = baseTypeName;
    MethodRegistry::SetBaseType(m_name, baseTypeName);
    return *this;
}

const TypeInfo* TypeInfo::base() const {
    if (m_base.empty()) return nullptr;
    return TypeRegistry::Find(m_base);
}

bool TypeInfo::IsA(const std::string& typeName) const {
    const TypeInfo* t = this;
    // The limit of 32 ends the walk if the bases form a loop.
    for (int depth = 0; t && depth < 32; ++depth, t = t->base())
        if (t->m_name == typeName) return true;
    return false;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t && chain.size() < 32; t = t->base()) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const FieldInfo& f : (*it)->m_fields) {
            // A field the derived type declares again replaces the base one.
            std::erase_if(out, [&](const FieldInfo* o) { return o->name == f.name; });
            // Base fields come first, and a redeclared one moves to the derived type's place: base
            // {a, b} with derived {a} gives b, a.
            out.push_back(&f);
        }
    return out;
}

const FieldInfo* TypeInfo::FindField(const std::string& name) const {
    const TypeInfo* t = this;
    for (int depth = 0; t && depth < 32; ++depth, t = t->base())
        for (const FieldInfo& f : t->m_fields)
            if (f.name == name) return &f;
    return nullptr;
}

const TypeInfo& TypeRegistry::Insert(std::unique_ptr<TypeInfo> info) {
    std::lock_guard lock(Reg().mutex);
    // For a name already present, try_emplace leaves info unmoved: the first description stays and
    // the new one is freed.
    auto [it, inserted] = Reg().byName.try_emplace(info->name(), std::move(info));
    return *it->second;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    std::lock_guard lock(Reg().mutex);
    auto it = Reg().byName.find(name);
    return it == Reg().byName.end() ? nullptr : it->second.get();
}

bool TypeRegistry::Claim(const std::string& name) {
    {
        std::lock_guard lock(Reg().mutex);
        if (Reg().claimed.insert(name).second) return true;
        // Each repeat adds an entry, so three claims leave the name here twice.
        Reg().doubles.push_back(name);
    }
    Log::Error("type registry: \"", name, "\" is registered twice");
    return false;
}

std::vector<std::string> TypeRegistry::DoubleRegistrations() {
    std::lock_guard lock(Reg().mutex);
    return Reg().doubles;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::lock_guard lock(Reg().mutex);
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : Reg().byName) out.push_back(t.get());
    return out;
}

}  // namespace tf
