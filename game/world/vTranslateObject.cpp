/*
 * Each frame shifts the object by speed times the frame time along its local z axis; a negative
 * speed moves it backwards.
 */
#include "game/world/vTranslateObject.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void vTranslateObject::Reflect(tf::TypeInfo& t) {
    t.Field("speed", &vTranslateObject::speed);
}

void vTranslateObject::Update() {
    transform()->Translate(tf::Vector3(0, 0, speed * tf::Time::deltaTime()), tf::Space::Self);
}

}  // namespace game
