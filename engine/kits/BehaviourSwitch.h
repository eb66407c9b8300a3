// Lets scene bindings (event lists, buttons, animation events) switch named behaviours on the same
// object on and off: a death list can stop whatever moves a wreck, for example.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace tf {

class TypeInfo;

class BehaviourSwitch : public Behaviour {
    TF_COMPONENT(BehaviourSwitch)
public:
    std::vector<std::string> behaviours;  // type names of the behaviours it switches

    // Sets the enabled flag of every listed behaviour on this object. A name that matches no
    // behaviour here is reported, the others are still switched.
    void SetEnabled(bool on);
    void Enable() { SetEnabled(true); }
    void Disable() { SetEnabled(false); }

    static void Reflect(TypeInfo& t);
};

}  // namespace tf
