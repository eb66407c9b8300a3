// Hit points of one actor (a player form or an enemy): takes damage, heals, plays the hurt and
// death triggers of its animator, keeps a health bar filled and, on death, hands out reward
// points (enemies only) and raises the event list the actor's own reactions are bound to.
#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/StateHash.h"
#include "engine/ui/Image.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class HealthController : public tf::Behaviour, public tf::StateValueSource {
    TF_COMPONENT(HealthController)
public:
    bool isPlayer = false;      // a player form: the HUD bar, no reward, immune at times
    bool isDead = false;        // raised once at death, never lowered here
    float CurrentHealth = 100;  // remaining hit points
    float MaxHealth = 100;      // full health
    int RewardPoints = 0;       // credited to the level when an enemy dies
    std::string HurtTrigger = "Hit";
    std::string DeathTrigger = "Dead";
    tf::EventList OnDead;                  // once, at death
    tf::EventList onReceiveDamage;         // every accepted hit that lands while alive
    tf::Ref<tf::GameObject> HealthCanvas;  // an enemy's floating bar, shown on its first hit
    tf::Ref<tf::Image> Health_Bar;

    void Awake() override;
    void Start() override;

    void ApplyDamage(int damage);
    // Hit points and death, for the state hash.
    void AddStateValues(tf::StateValues& out) const override;
    void Heal(float HealPoints);

    static void Reflect(tf::TypeInfo& t);

private:
    void ShowFill(float fill);

    tf::Ref<tf::Animator> Anim;
    tf::Ref<tf::AudioSource> AS;
};

}  // namespace game
