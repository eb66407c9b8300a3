/*
 * Advances a heading each frame and writes it to the transform.
 */
#include "game/frontend/Turntable.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void Turntable::Reflect(tf::TypeInfo& t) {
    t.Field("degreesPerSecond", &Turntable::degreesPerSecond);
    t.Field("angle", &Turntable::angle);
}

void Turntable::Start() {
    Place();
}

void Turntable::Update() {
    // The remainder keeps the heading within one turn: 359 plus 2 gives 1, and -359 minus 2 gives
    // -1.
    angle = std::fmod(angle + degreesPerSecond * tf::Time::deltaTime(), 360.0f);
    Place();
}

void Turntable::Place() {
    transform()->SetLocalEulerAngles({0, angle, 0});
}

}  // namespace game
