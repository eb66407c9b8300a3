/*
 * Switches the GiveParticle object on when GiveReward is called; with no object set, the call does
 * nothing.
 */
#include "game/missions/GivePlayerReward.h"

#include "engine/scene/TypeInfo.h"

namespace game {

void GivePlayerReward::Reflect(tf::TypeInfo& t) {
    t.Field("GiveParticle", &GivePlayerReward::GiveParticle);
    t.Method("GiveReward", &GivePlayerReward::GiveReward);
}

void GivePlayerReward::GiveReward() {
    if (tf::GameObject* fx = GiveParticle.get()) fx->SetActive(true);
}

}  // namespace game
