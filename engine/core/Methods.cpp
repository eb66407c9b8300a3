/*
 * Keeps a process-wide table of callable methods by type name and lets SendMessage call one on a
 * game object's components. Register fills the table, SetBaseType links a type to its base, and
 * Find walks those links upwards, so a derived type's entry hides its base's. Find and MethodsOf
 * return pointers into the table, which can be relied on only until that type registers another
 * method.
 */
#include "engine/core/Methods.h"

#include <map>

#include "engine/core/GameObject.h"

namespace tf {
namespace {

struct Registry {
    std::map<std::string, std::vector<MethodInfo>> byType;
    std::map<std::string, std::string> baseOf;
};

Registry& Reg() {
    static Registry r;
    return r;
}

}  // namespace

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "none";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "string";
        case ArgKind::Object:
            return "object";
    }
    return "?";
}

void MethodRegistry::Register(const std::string& typeName, MethodInfo info) {
    auto& list = Reg().byType[typeName];
    for (auto& m : list)
        if (m.name == info.name) {
            m = std::move(info);
            return;
        }
    list.push_back(std::move(info));
}

void MethodRegistry::SetBaseType(const std::string& derived, const std::string& base) {
    Reg().baseOf[derived] = base;
}

const MethodInfo* MethodRegistry::Find(const std::string& typeName, const std::string& method) {
    std::string t = typeName;
    // At most 16 types are looked at, the starting one included, so a loop in the base links still
    // ends with null.
    for (int depth = 0; depth < 16; ++depth) {
        auto it = Reg().byType.find(t);
        if (it != Reg().byType.end())
            for (auto& m : it->second)
                if (m.name == method) return &m;
        auto b = Reg().baseOf.find(t);
        if (b == Reg().baseOf.end()) return nullptr;
        t = b->second;
    }
    return nullptr;
}

std::vector<const MethodInfo*> MethodRegistry::MethodsOf(const std::string& typeName) {
    std::vector<const MethodInfo*> out;
    auto it = Reg().byType.find(typeName);
    if (it != Reg().byType.end())
        for (auto& m : it->second) out.push_back(&m);
    return out;
}

int SendMessage(GameObject& target, const std::string& method, const Value& arg) {
    // Reads as empty once a called method destroys the target, and is tested before `target` is
    // touched again.
    Ref<GameObject> keep(&target);
    int calls = 0;
    // The list may change while methods run; walk it by index and re-check the owner.
    for (size_t i = 0; keep && i < target.components().size(); ++i) {
        Component* c = target.components()[i].get();
        if (const MethodInfo* m = MethodRegistry::Find(c->GetTypeName(), method)) {
            // The argument kind is not checked here; wrappers made by Bind convert it, and a
            // mismatch arrives as the parameter type's default.
            m->invoke(*c, arg);
            ++calls;
        }
    }
    return calls;
}

}  // namespace tf
