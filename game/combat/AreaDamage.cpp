/*
 * Deals one fixed blow each time a collider on a living object with the opponent's tag enters the
 * trigger; staying inside adds nothing.
 */
#include "game/combat/AreaDamage.h"

#include "engine/scene/TypeInfo.h"
#include "game/combat/HealthController.h"

namespace game {

void AreaDamage::Reflect(tf::TypeInfo& t) {
    t.Field("OpponentTag", &AreaDamage::OpponentTag);
    t.Field("DamageRadius", &AreaDamage::DamageRadius);
    t.Field("destroyer", &AreaDamage::destroyer);
}

void AreaDamage::Start() {
    // A collider assigned beforehand keeps its own radius; DamageRadius applies only to one found
    // here.
    if (destroyer) return;
    destroyer = GetComponent<tf::SphereCollider>();
    if (tf::SphereCollider* s = destroyer.get()) s->SetRadius(DamageRadius);
}

void AreaDamage::OnTriggerEnter(tf::Collider& other) {
    tf::GameObject* g = other.gameObject();
    if (!g || g->tag != OpponentTag) return;
    HealthController* health = g->GetComponent<HealthController>();
    if (health && !health->isDead) health->ApplyDamage(kBlowDamage);
}

}  // namespace game
