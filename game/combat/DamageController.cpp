/*
 * Counts down a lifetime and deals one random blow, with AutoDestruct shared by both paths:
 * whichever ends first raises it and destroys the object, and the other then returns at its first
 * check.
 */
#include "game/combat/DamageController.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/scene/TypeInfo.h"
#include "game/combat/HealthController.h"

namespace game {

void DamageController::Reflect(tf::TypeInfo& t) {
    t.Field("OpponentTag", &DamageController::OpponentTag);
    t.Field("MinDamage", &DamageController::MinDamage);
    t.Field("MaxDamage", &DamageController::MaxDamage);
    t.Field("AutoDestructTime", &DamageController::AutoDestructTime);
}

void DamageController::Update() {
    if (AutoDestruct) return;
    AutoDestructTime -= tf::Time::deltaTime();
    if (AutoDestructTime <= 0) {
        AutoDestruct = true;
        tf::Destroy(gameObject());
    }
}

void DamageController::ApplyDamage(tf::Transform* Opponent) {
    if (!Opponent || AutoDestruct) return;
    // The struck collider may be a part of the actor; the actor is the nearest holder of health.
    HealthController* health = Opponent->gameObject()->GetComponentInParent<HealthController>();
    if (!health) return;
    Opponent = health->transform();
    // The tag compared is that of the health holder, not of the struck part. A mismatch leaves the
    // dealer unspent.
    if (Opponent->gameObject()->tag != OpponentTag) return;
    // With the defaults 10 and 50 the blow is 10 to 49.
    health->ApplyDamage(tf::Random::Range(MinDamage, MaxDamage));
    AutoDestruct = true;
    tf::Destroy(gameObject());
}

}  // namespace game
