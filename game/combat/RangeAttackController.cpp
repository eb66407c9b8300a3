/*
 * RangeAttack copies the projectile template at the spawn point's position and rotation, and does
 * nothing while either is unset.
 */
#include "game/combat/RangeAttackController.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void RangeAttackController::Reflect(tf::TypeInfo& t) {
    t.Field("spawnPoint", &RangeAttackController::spawnPoint);
    t.Field("projectileTemplate", &RangeAttackController::projectileTemplate);
    t.Method("RangeAttack", &RangeAttackController::RangeAttack);
}

void RangeAttackController::RangeAttack() {
    const tf::Transform* at = spawnPoint.get();
    tf::GameObject* shot = projectileTemplate.get();
    if (!at || !shot) return;
    tf::GameObject* copy = tf::InstantiatePooled(shot, at->position(), at->rotation());
    // A copy can arrive inactive, and left so it would get no Update and never fly.
    if (copy && !copy->activeSelf()) copy->SetActive(true);
}

}  // namespace game
