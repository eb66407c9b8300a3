// One attack of an enemy: the shot it creates at each of its spawn points, and its cool-down.
#pragma once

#include <vector>

#include "engine/core/Transform.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

struct EnemyProjectiles {
    tf::Ref<tf::GameObject> shotTemplate;             // copied once per spawn point per shot
    std::vector<tf::Ref<tf::Transform>> spawnPoints;  // each is aimed at the player first
    float attackDelay = 0;                            // cool-down, game seconds
    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
