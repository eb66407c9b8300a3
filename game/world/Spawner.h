// Makes a copy of a template at its own position every `spawnFrequency` seconds while it drifts
// forward and turns. The drift and turn are amounts per frame, so their speed follows the frame
// rate; scenes are tuned to that.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class Spawner : public tf::Behaviour {
    TF_COMPONENT(Spawner)
public:
    tf::Ref<tf::GameObject> templateToSpawn;  // what is copied; none: nothing is
    float spawnFrequency = 6;                 // seconds between two copies
    bool spawnOnStart = false;                // also one on the first frame
    float moveAmount = 5;                     // along the own forward axis, every frame
    float turnAmount = 5;                     // degrees about the own vertical axis, every frame

    void Start() override;
    void Update() override;

    float sinceLast() const { return spawnTimer; }  // read by tests and tools

    static void Reflect(tf::TypeInfo& t);

private:
    void SpawnOne();

    float spawnTimer = 0;  // time since the last copy
};

}  // namespace game
