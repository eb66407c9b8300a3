/*
 * Schedules the removal of its object from Awake, so lifetime must hold its value by then.
 */
#include "game/world/Destroy.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void Destroy::Reflect(tf::TypeInfo& t) {
    t.Field("lifetime", &Destroy::lifetime);
}

void Destroy::Awake() {
    tf::Destroy(gameObject(), lifetime);
}

}  // namespace game
