// Removes its object a fixed time after the object was made.
#pragma once

#include "engine/core/Behaviour.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class Destroy : public tf::Behaviour {
    TF_COMPONENT(Destroy)
public:
    float lifetime = 2;  // seconds of game time

    void Awake() override;

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
