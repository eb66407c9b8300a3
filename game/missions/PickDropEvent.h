// On a transport cut-scene rig: the events at the ends of the boarding and leaving animations
// call these, which end the cut scene on the vehicle.
#pragma once

#include "engine/core/Behaviour.h"
#include "game/missions/PickDropScene.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class PickDropEvent : public tf::Behaviour {
    TF_COMPONENT(PickDropEvent)
public:
    tf::Ref<PickDropScene> controller;

    void LoadComplete();
    void DropComplete();

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
