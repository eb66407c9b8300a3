/*
 * Exposes two methods by name for animation events and forwards each to the current
 * PlayerTransformation instance; until that instance has registered itself in Start, the events
 * are dropped.
 */
#include "game/player/TransformEvent.h"

#include "engine/scene/TypeInfo.h"
#include "game/player/PlayerTransformation.h"

namespace game {

void TransformEvent::Reflect(tf::TypeInfo& t) {
    t.Method("TransformNow", &TransformEvent::TransformNow);
    t.Method("ShakeCamera", &TransformEvent::ShakeCamera);
}

void TransformEvent::TransformNow() {
    if (PlayerTransformation* p = PlayerTransformation::ins.get()) p->EndTransformation();
}

void TransformEvent::ShakeCamera() {
    if (PlayerTransformation* p = PlayerTransformation::ins.get()) p->shakeCamera();
}

}  // namespace game
