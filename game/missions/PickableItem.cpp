/*
 * Moves an item between two states told apart by ResetAgain. OnTriggerEnter takes it, hands the
 * reward to the taker's PickupManager and starts a countdown; Update runs that countdown, and
 * PreparePickup puts the collider, effect and visible item back. Each of the three parts is
 * optional, and a missing one is skipped.
 */
#include "game/missions/PickableItem.h"

#include "engine/core/Time.h"
#include "engine/scene/TypeInfo.h"
#include "game/missions/PickupManager.h"

namespace game {

void PickableItem::Reflect(tf::TypeInfo& t) {
    t.Field("Reward", &PickableItem::Reward);
    t.Field("RewardPoints", &PickableItem::RewardPoints);
    t.Field("ResetTime", &PickableItem::ResetTime);
    t.Field("HitEffect", &PickableItem::HitEffect);
    t.Field("Item", &PickableItem::Item);
}

void PickableItem::Start() {
    tempTime = ResetTime;
}

void PickableItem::OnTriggerEnter(tf::Collider& other) {
    if (other.tag() != "Player") return;
    // Only a player that can take the reward takes the item; otherwise it stays where it is.
    auto* taker = other.GetComponent<PickupManager>();
    if (!taker) return;
    // With the box off, a player who stays here is not rewarded again during the countdown.
    if (auto* box = GetComponent<tf::BoxCollider>()) box->SetEnabled(false);
    if (tf::GameObject* fx = HitEffect.get()) fx->SetActive(true);
    if (tf::GameObject* item = Item.get()) item->SetActive(false);
    taker->GiveReward(Reward, RewardPoints);
    ResetAgain = true;
}

void PickableItem::Update() {
    if (!ResetAgain) return;
    tempTime -= tf::Time::deltaTime();
    if (tempTime > 0) return;
    ResetAgain = false;
    PreparePickup();
}

void PickableItem::PreparePickup() {
    if (auto* box = GetComponent<tf::BoxCollider>()) box->SetEnabled(true);
    if (tf::GameObject* fx = HitEffect.get()) fx->SetActive(false);
    if (tf::GameObject* item = Item.get()) item->SetActive(true);
    // Refills the countdown for the next taking; Start fills it just for the first.
    tempTime = ResetTime;
}

}  // namespace game
