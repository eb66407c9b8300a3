/*
 * Awake makes the copy, so it appears as the spawner is created; with no template set, an error
 * naming the object is logged and nothing is made.
 */
#include "game/world/EnemySpawn.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void EnemySpawn::Reflect(tf::TypeInfo& t) {
    t.Field("templateToSpawn", &EnemySpawn::templateToSpawn);
}

void EnemySpawn::Awake() {
    const tf::GameObject* t = templateToSpawn.get();
    if (!t) {
        tf::Log::Error("EnemySpawn on '", gameObject()->name, "': no templateToSpawn");
        return;
    }
    tf::Instantiate(t, transform()->position(), transform()->rotation());
}

}  // namespace game
