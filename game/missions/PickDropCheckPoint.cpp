/*
 * Turns physics steps spent in the trigger into a park: Start borrows the controller's ring, Park
 * fills it, and Complete closes the checkpoint and hands over to the PickDropScene on the player.
 * OnEnable and OnDisable keep the live list that CheckpointGuide searches, so a deactivated
 * checkpoint is no longer pointed at.
 */
#include "game/missions/PickDropCheckPoint.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/TypeInfo.h"
#include "game/frontend/UiText.h"
#include "game/level/GameManager.h"
#include "game/missions/PickDropScene.h"

namespace game {

void PickDropCheckPoint::Reflect(tf::TypeInfo& t) {
    t.Field("PickPoint", &PickDropCheckPoint::PickPoint);
    t.Field("DropCheckPoint", &PickDropCheckPoint::DropCheckPoint);
    t.Field("PickIcon", &PickDropCheckPoint::PickIcon);
    t.Field("DropIcon", &PickDropCheckPoint::DropIcon);
}

void PickDropCheckPoint::OnEnable() {
    s_live.Add(this, m_slot.value);
}

void PickDropCheckPoint::OnDisable() {
    s_live.Remove(m_slot.value);
}

void PickDropCheckPoint::Start() {
    if (GameManager* gm = GameManager::ins.get()) ParkingImage = gm->ParkingImage;
    if (DropCheckPoint) DropCheckPoint->SetActive(false);
    if (auto* marker = GetComponent<tf::MinimapMarker>()) {
        marker->icon = icon().shared();
        marker->SetEnabled(true);
    }
}

// The tag may sit on the collider's own object or on the root of its hierarchy, so an untagged
// child collider of the player counts too.
bool PickDropCheckPoint::IsPlayer(tf::Collider& other) {
    if (other.gameObject()->tag == "Player") return true;
    return other.transform()->root()->gameObject()->tag == "Player";
}

void PickDropCheckPoint::Park(tf::Collider& other) {
    tf::Image* ring = ParkingImage.get();
    if (!ring || !IsPlayer(other)) return;
    if (ring->fillAmount >= 1) return;
    tf::GameObject* panel = ui::ParentObject(ParkingImage);
    if (panel && !panel->activeSelf()) panel->SetActive(true);
    // Once per step for every player collider the volume reports: a player with several
    // colliders inside fills the ring faster.
    ring->fillAmount += kFillPerSecond * tf::Time::fixedDeltaTime();
    // With a fixed step of 0.02 s one collider adds 0.2 * 0.02 = 0.004 a step, so the ring is full
    // after about 250 steps.
    if (ring->fillAmount >= 1) Complete(other);
}

// Reached only from Park, which has already checked the ring, so it is used here without a null
// test.
void PickDropCheckPoint::Complete(tf::Collider& other) {
    tf::Image* ring = ParkingImage.get();
    if (tf::GameObject* panel = ui::ParentObject(ParkingImage)) panel->SetActive(false);
    // The next checkpoint uses the same ring: left full, it would make Park return early there.
    ring->fillAmount = 0;
    if (auto* box = GetComponent<tf::BoxCollider>()) box->SetEnabled(false);
    if (PickPoint && DropCheckPoint) DropCheckPoint->SetActive(true);
    // The root is searched first, then the collider's own object; with neither, the checkpoint
    // still closes, without a cut scene.
    PickDropScene* scene = other.transform()->root()->GetComponent<PickDropScene>();
    if (!scene) scene = other.GetComponent<PickDropScene>();
    if (scene) scene->PlayCutScene(PickPoint);
    if (auto* marker = GetComponent<tf::MinimapMarker>()) marker->Hide();
    gameObject()->SetActive(false);
}

void PickDropCheckPoint::OnTriggerExit(tf::Collider& other) {
    tf::Log::Info("Exit ", other.gameObject()->name);
    tf::Image* ring = ParkingImage.get();
    if (!ring || !IsPlayer(other) || ring->fillAmount >= 1) return;
    tf::GameObject* panel = ui::ParentObject(ParkingImage);
    if (panel && panel->activeSelf()) panel->SetActive(false);  // the fill stays as it is
}

}  // namespace game
