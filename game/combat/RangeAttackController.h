// The minimal shooter of animation events: one copy of a template at a spawn point.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class RangeAttackController : public tf::Behaviour {
    TF_COMPONENT(RangeAttackController)
public:
    tf::Ref<tf::Transform> spawnPoint;
    tf::Ref<tf::GameObject> projectileTemplate;

    void RangeAttack();

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
