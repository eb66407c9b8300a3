// A collectable item: a trigger box that a "Player" object takes by touching it. The item hides,
// its hit effect shows, the reward goes to the player's PickupManager, and after ResetTime the
// item comes back.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/missions/ItemType.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class PickableItem : public tf::Behaviour {
    TF_COMPONENT(PickableItem)
public:
    ItemType Reward = ItemType::Coins;
    int RewardPoints = 0;               // score for Coins, hit points for Heal; unused for Gun
    float ResetTime = 5;                // seconds until a taken item comes back
    tf::Ref<tf::GameObject> HitEffect;  // shown while the item is taken
    tf::Ref<tf::GameObject> Item;       // the visible item, hidden while taken

    void Start() override;
    void Update() override;
    void OnTriggerEnter(tf::Collider& other) override;

    bool taken() const { return ResetAgain; }
    float timeLeft() const { return tempTime; }

    static void Reflect(tf::TypeInfo& t);

private:
    void PreparePickup();

    bool ResetAgain = false;
    float tempTime = 5;
};

}  // namespace game
