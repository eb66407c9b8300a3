/*
 * Turns an item type into a number of points and a side effect, then passes the points to
 * GameManager. The gun is the one reward that lasts: GiveReward shows it and sets GunActivated,
 * and Update counts tempTime down and hides it again.
 */
#include "game/missions/PickupManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeInfo.h"
#include "game/combat/HealthController.h"
#include "game/level/GameManager.h"

namespace game {

void PickupManager::Reflect(tf::TypeInfo& t) {
    t.Field("GunItems", &PickupManager::GunItems);
    t.Field("GunLifeTime", &PickupManager::GunLifeTime);
}

void PickupManager::Start() {
    ShowGun(false);
    // Without gun parts the time stays 0 and GunActivated is never set, so Update has nothing to
    // count.
    if (!GunItems.empty()) tempTime = GunLifeTime;
}

void PickupManager::Update() {
    if (!GunActivated) return;
    tempTime -= tf::Time::deltaTime();
    if (tempTime > 0) return;
    GunActivated = false;
    ShowGun(false);
    tempTime = GunLifeTime;
}

void PickupManager::GiveReward(ItemType Reward, int RewardPoints) {
    int points = 0;
    switch (Reward) {
        case ItemType::Coins:
            points = RewardPoints;
            break;
        case ItemType::Gun:
            // A second gun while one is held starts the time again.
            if (!GunItems.empty()) {
                ShowGun(true);
                GunActivated = true;
                tempTime = GunLifeTime;
            }
            // Scored even when the form has no gun parts to show.
            points = kGunPoints;
            break;
        case ItemType::Heal:
            // RewardPoints is the amount healed here, not the score, and a form without a
            // HealthController still scores.
            if (auto* health = GetComponent<HealthController>()) health->Heal(float(RewardPoints));
            points = kHealPoints;
            break;
        default:
            // A type not listed above gives no score at all, not even a "+0".
            return;
    }
    if (Reward != ItemType::Coins) tf::Log::Info("Rew: PickManager = ", ItemTypeName(Reward));
    // Every reward scores through the level controller, so a pickup can complete the level;
    // coins worth 0 still show their "+0".
    if (GameManager* gm = GameManager::ins.get()) gm->GiveReward(points);
}

void PickupManager::ShowGun(bool show) {
    for (const tf::Ref<tf::GameObject>& part : GunItems)
        if (tf::GameObject* g = part.get()) g->SetActive(show);
}

}  // namespace game
