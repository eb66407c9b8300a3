/*
 * Update counts frame time, makes a copy when the interval is reached, and only then moves and
 * turns, so a copy appears where the spawner stood before that frame's drift.
 */
#include "game/world/Spawner.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void Spawner::Reflect(tf::TypeInfo& t) {
    t.Field("templateToSpawn", &Spawner::templateToSpawn);
    t.Field("spawnFrequency", &Spawner::spawnFrequency);
    t.Field("spawnOnStart", &Spawner::spawnOnStart);
    t.Field("moveAmount", &Spawner::moveAmount);
    t.Field("turnAmount", &Spawner::turnAmount);
}

void Spawner::Start() {
    if (spawnOnStart) SpawnOne();
}

void Spawner::Update() {
    spawnTimer += tf::Time::deltaTime();
    if (spawnTimer >= spawnFrequency) {
        // Time beyond the interval is dropped: with a frequency of 6, a timer at 6.4 makes one
        // copy and starts again from 0.
        spawnTimer = 0;
        SpawnOne();
    }
    transform()->Translate({0, 0, moveAmount}, tf::Space::Self);
    transform()->Rotate(tf::Vector3{0, turnAmount, 0}, tf::Space::Self);
}

// Copies come out upright whatever way the spawner faces.
void Spawner::SpawnOne() {
    if (const tf::GameObject* t = templateToSpawn.get())
        tf::Instantiate(t, transform()->position(), tf::Quaternion(1, 0, 0, 0));
}

}  // namespace game
