// On a player form: turns what a collected item gives into score (through the level
// controller), healing (through the form's own health) or a gun the form carries for a while.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "game/missions/ItemType.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class PickupManager : public tf::Behaviour {
    TF_COMPONENT(PickupManager)
public:
    static constexpr int kGunPoints = 150;
    static constexpr int kHealPoints = 100;

    std::vector<tf::Ref<tf::GameObject>> GunItems;  // the gun's parts, shown while it is held
    float GunLifeTime = 10;                         // seconds the gun is held

    void Start() override;
    void Update() override;

    // Called by items. Coins score `RewardPoints`; Heal heals that much and scores 100; Gun
    // shows the gun (restarting its time) and scores 150.
    void GiveReward(ItemType Reward, int RewardPoints);

    bool gunActivated() const { return GunActivated; }
    float gunTimeLeft() const { return tempTime; }

    static void Reflect(tf::TypeInfo& t);

private:
    void ShowGun(bool show);

    bool GunActivated = false;
    float tempTime = 0;
};

}  // namespace game
