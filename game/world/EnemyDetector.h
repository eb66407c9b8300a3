// The detection sphere of an enemy: a trigger sphere in the enemy's hierarchy that hands the
// player to the enemy's AIController or EnemyShipAttack when the player enters and tells them
// when the player leaves.
// Anything else that touches the sphere is ignored by it from then on.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/physics/SphereCollider.h"
#include "game/world/EnemyShipAttack.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class AIController;

class EnemyDetector : public tf::Behaviour {
    TF_COMPONENT(EnemyDetector)
public:
    tf::Ref<AIController> AI;      // the ground enemy to inform
    tf::Ref<EnemyShipAttack> ESA;  // the craft to inform; its range wins when both are set

    void Start() override;
    void OnTriggerEnter(tf::Collider& other) override;
    void OnTriggerExit(tf::Collider& other) override;

    static void Reflect(tf::TypeInfo& t);

private:
    tf::Transform* PlayerOf(tf::Collider& other) const;
    tf::Ref<tf::SphereCollider> myCollider;
};

}  // namespace game
