#include "game/world/ActiveEnemyAfterTime.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void ActiveEnemyAfterTime::Reflect(tf::TypeInfo& t) {
    t.Field("Activetime", &ActiveEnemyAfterTime::Activetime);
    t.Field("RandomEnemy", &ActiveEnemyAfterTime::RandomEnemy);
    t.Field("Enemy", &ActiveEnemyAfterTime::Enemy);
}

void ActiveEnemyAfterTime::Update() {
    if (StopEnemies || c_time > Activetime) return;
    c_time += tf::Time::deltaTime();
    if (c_time < Activetime) return;
    c_time = 0;
    ActivateNext();
}

void ActiveEnemyAfterTime::ActivateNext() {
    // Nothing to draw from or step through: done at the first interval.
    if (Enemy.empty()) {
        StopEnemies = true;
        return;
    }
    if (RandomEnemy)
        ActivateAtRandom();
    else
        ActivateInOrder();
}

// A missing or already active entry still uses up its interval.
void ActiveEnemyAfterTime::ActivateInOrder() {
    const int count = int(Enemy.size());
    if (i < count) {
        if (tf::GameObject* e = Enemy[size_t(i)].get(); e && !e->activeSelf()) e->SetActive(true);
        ++i;
    }
    if (i >= count) StopEnemies = true;
}

// Only a draw that switches an enemy on counts, so with missing entries the count is never
// reached and the draws go on, without effect, for the rest of the level.
void ActiveEnemyAfterTime::ActivateAtRandom() {
    const int count = int(Enemy.size());
    const int r = tf::Random::Range(0, count);
    tf::GameObject* e = Enemy[size_t(r)].get();
    if (!e || e->activeSelf()) return;
    e->SetActive(true);
    if (++i >= count) StopEnemies = true;
}

}  // namespace game
