// Shows a reward effect when an event bound in the scene calls GiveReward.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class GivePlayerReward : public tf::Behaviour {
    TF_COMPONENT(GivePlayerReward)
public:
    tf::Ref<tf::GameObject> GiveParticle;  // the effect to show

    void GiveReward();

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
