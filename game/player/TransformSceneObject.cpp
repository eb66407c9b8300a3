/*
 * Copies a marker's world position and rotation to its own object once per call, so later movement
 * of the marker is not followed; without a marker nothing changes.
 */
#include "game/player/TransformSceneObject.h"

#include "engine/scene/TypeInfo.h"

namespace game {

void TransformSceneObject::Reflect(tf::TypeInfo& t) {
    t.Field("pos", &TransformSceneObject::pos);
    t.Method("ChangePosition", &TransformSceneObject::ChangePosition);
}

void TransformSceneObject::ChangePosition() {
    const tf::GameObject* marker = pos.get();
    if (!marker) return;
    transform()->SetPositionAndRotation(marker->transform()->position(),
                                        marker->transform()->rotation());
}

}  // namespace game
