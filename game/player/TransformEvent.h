// Sits on a transition object and relays the events of its animation to the transformation.
#pragma once

#include "engine/core/Behaviour.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class TransformEvent : public tf::Behaviour {
    TF_COMPONENT(TransformEvent)
public:
    void TransformNow();  // the effect is over: finish the switch
    void ShakeCamera();   // shake the transition's camera

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
