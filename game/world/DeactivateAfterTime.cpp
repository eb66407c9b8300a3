#include "game/world/DeactivateAfterTime.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeInfo.h"
#include "game/level/GameManager.h"

namespace game {

void DeactivateAfterTime::Reflect(tf::TypeInfo& t) {
    t.Field("isAttack", &DeactivateAfterTime::isAttack);
    t.Field("Model", &DeactivateAfterTime::Model);
    t.Field("ResetTime", &DeactivateAfterTime::ResetTime);
}

void DeactivateAfterTime::OnEnable() {
    temp = ResetTime;
    reset = true;
}

void DeactivateAfterTime::Start() {
    if (!Model) Model = gameObject();
}

void DeactivateAfterTime::Update() {
    if (!reset) return;
    ResetTime -= tf::Time::deltaTime();
    if (ResetTime > 0) return;
    reset = false;
    ResetTime = temp;
    // Switching off our own object calls OnDisable, which restores the same state.
    if (tf::GameObject* model = Model.get()) model->SetActive(false);
    if (isAttack)
        if (GameManager* gm = GameManager::ins.get()) gm->Disable_attack();
}

// Switched off early: the countdown is cancelled, and the next switch-on starts a full one.
void DeactivateAfterTime::OnDisable() {
    reset = false;
    ResetTime = temp;
}

}  // namespace game
