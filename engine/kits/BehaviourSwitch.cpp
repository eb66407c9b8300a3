/*
 * Switches behaviours on one object by comparing each listed type name with the type names of the
 * object's components, and warns about names that match none.
 */
#include "engine/kits/BehaviourSwitch.h"

#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void BehaviourSwitch::Reflect(TypeInfo& t) {
    t.Field("behaviours", &BehaviourSwitch::behaviours);
    t.Method("SetEnabled", &BehaviourSwitch::SetEnabled);
    t.Method("Enable", &BehaviourSwitch::Enable);
    t.Method("Disable", &BehaviourSwitch::Disable);
}

void BehaviourSwitch::SetEnabled(bool on) {
    for (const std::string& name : behaviours) {
        bool found = false;
        for (const auto& c : gameObject()->components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            // There is no early exit after a match, so two behaviours of the same type are both
            // switched; this component is passed over even when its own type is listed.
            if (!b || b == this || name != c->GetTypeName()) continue;
            b->SetEnabled(on);
            found = true;
        }
        if (!found)
            Log::Warning("BehaviourSwitch on '", gameObject()->name, "': no behaviour '", name,
                         "' on the object");
    }
}

}  // namespace tf
