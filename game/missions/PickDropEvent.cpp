/*
 * Maps the two animation events to the flag of CutSceneEnd: false fills the seats after boarding,
 * true reports the destination as reached. Without a controller both do nothing.
 */
#include "game/missions/PickDropEvent.h"

#include "engine/scene/TypeInfo.h"

namespace game {

void PickDropEvent::Reflect(tf::TypeInfo& t) {
    t.Field("controller", &PickDropEvent::controller);
    t.Method("LoadComplete", &PickDropEvent::LoadComplete);
    t.Method("DropComplete", &PickDropEvent::DropComplete);
}

void PickDropEvent::LoadComplete() {
    if (PickDropScene* c = controller.get()) c->CutSceneEnd(false);
}

void PickDropEvent::DropComplete() {
    if (PickDropScene* c = controller.get()) c->CutSceneEnd(true);
}

}  // namespace game
