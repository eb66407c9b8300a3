/*
 * Forwards static time queries and settings to whichever world is current at the moment of the
 * call. Nothing is cached here, so results can change once another world is stepped. With no
 * current world, World::Current logs an error and creates one.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace tf {

float Time::deltaTime() {
    return World::Current().deltaTime();
}
float Time::unscaledDeltaTime() {
    return World::Current().unscaledDeltaTime();
}
float Time::time() {
    return float(World::Current().time());
}
double Time::timeAsDouble() {
    return World::Current().time();
}
float Time::unscaledTime() {
    return float(World::Current().unscaledTime());
}
// Reads the same world clock as unscaledTime, not a separate timer.
float Time::realtimeSinceStartup() {
    return float(World::Current().unscaledTime());
}
double Time::realtimeSinceStartupAsDouble() {
    return World::Current().unscaledTime();
}
float Time::timeScale() {
    return World::Current().timeScale();
}
void Time::SetTimeScale(float scale) {
    World::Current().SetTimeScale(scale);
}
float Time::fixedDeltaTime() {
    return World::Current().fixedDeltaTime();
}
void Time::SetFixedDeltaTime(float dt) {
    World::Current().SetFixedDeltaTime(dt);
}
long Time::frameCount() {
    return World::Current().frameCount();
}
bool Time::inFixedTimeStep() {
    return World::Current().inFixedTimeStep();
}

}  // namespace tf
