// Brings pre-placed, inactive enemies into play one at a time: one activation per `Activetime`
// seconds, in list order or at random, until every entry has been handled; then it stops for good.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class ActiveEnemyAfterTime : public tf::Behaviour {
    TF_COMPONENT(ActiveEnemyAfterTime)
public:
    float Activetime = 2;                        // seconds between two activations
    bool RandomEnemy = false;                    // pick at random instead of in list order
    std::vector<tf::Ref<tf::GameObject>> Enemy;  // the enemies, inactive in the scene

    void Update() override;

    // Read by tests and tools.
    bool stopped() const { return StopEnemies; }
    int handled() const { return i; }
    float sinceLast() const { return c_time; }

    static void Reflect(tf::TypeInfo& t);

private:
    void ActivateNext();
    void ActivateInOrder();
    void ActivateAtRandom();

    float c_time = 0;          // time since the last activation
    bool StopEnemies = false;  // every entry handled
    int i = 0;                 // in order: next index; at random: enemies switched on
};

}  // namespace game
