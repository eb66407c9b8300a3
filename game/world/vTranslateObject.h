// Moves its object along its own forward axis at a constant speed.
#pragma once

#include "engine/core/Behaviour.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class vTranslateObject : public tf::Behaviour {
    TF_COMPONENT(vTranslateObject)
public:
    float speed = 0;  // units per second

    void Update() override;

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
