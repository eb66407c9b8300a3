/*
 * Looks up a binding's target, component and method by name at each call, so a raise acts on the
 * objects as they are then.
 */
#include "engine/core/EventList.h"

#include "engine/core/Log.h"
#include "engine/core/Methods.h"

namespace tf::detail {

bool InvokeBinding(const EventBinding& b, const Value* dynamicArg) {
    GameObject* target = b.target.get();
    if (!target) return false;
    Component* c = b.component.empty() ? nullptr : target->GetComponentByTypeName(b.component);
    if (!c) {
        Log::Warning("event binding: no component '", b.component, "' on '", target->name, "'");
        return false;
    }
    const MethodInfo* m = MethodRegistry::Find(b.component, b.method);
    if (!m) {
        Log::Warning("event binding: no method '", b.method, "' on ", b.component);
        return false;
    }
    // A dynamic binding raised without an argument, as by EventList, falls back to its stored one.
    m->invoke(*c, b.dynamic && dynamicArg ? *dynamicArg : b.argument);
    return true;
}

}  // namespace tf::detail
