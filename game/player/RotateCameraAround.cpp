/*
 * Circles a pivot by turning the object to face it and then rotating both its offset and its
 * orientation by the same small angle.
 */
#include "game/player/RotateCameraAround.h"

#include "engine/core/Time.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void RotateCameraAround::Reflect(tf::TypeInfo& t) {
    t.Field("ObjectLookAt", &RotateCameraAround::ObjectLookAt);
    t.Field("speed", &RotateCameraAround::speed);
}

void RotateCameraAround::Start() {
    if (!ObjectLookAt) ObjectLookAt = transform();
}

void RotateCameraAround::Update() {
    // A centre that has been removed leaves nothing to circle.
    const tf::Transform* center = ObjectLookAt.get();
    if (!center) return;
    tf::Transform* t = transform();
    const tf::Vector3 pivot = center->position();
    t->LookAt(pivot);
    const tf::Quaternion swing = tf::math::AngleAxis(speed * tf::Time::deltaTime(), tf::math::kUp);
    // Sharing one swing keeps the object facing the pivot and its distance unchanged. At speed 10
    // and a 0.02 second frame the step is 0.2 degrees.
    t->SetPositionAndRotation(pivot + swing * (t->position() - pivot), swing * t->rotation());
}

}  // namespace game
