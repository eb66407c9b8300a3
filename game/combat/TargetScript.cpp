#include "game/combat/TargetScript.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/scene/TypeInfo.h"
#include "game/combat/AimAssist.h"
#include "game/level/GameManager.h"

namespace game {

void TargetScript::Reflect(tf::TypeInfo& t) {
    t.Method("AddTarget", &TargetScript::AddTarget);
    t.Method("RemoveTarget", &TargetScript::RemoveTarget);
}

// The level controller of a freshly loaded scene may not exist yet when an enemy is enabled:
// then the form is taken on a later frame.
void TargetScript::OnEnable() {
    formPending = true;
    TakeForm();
}

void TargetScript::OnDisable() {
    RemoveTarget();
}

bool TargetScript::TakeForm() {
    const GameManager* gm = GameManager::ins.get();
    if (!gm) return false;
    formPending = false;
    cPlayer = gm->C_Player;
    tf::GameObject* form = cPlayer >= 0 && size_t(cPlayer) < gm->Players.size()
                               ? gm->Players[size_t(cPlayer)].player.get()
                               : nullptr;
    if (AimAssist* a = form ? form->GetComponent<AimAssist>() : nullptr) {
        player = form;
        aim = a;
        UsesAim = true;
    } else {
        UsesAim = false;  // the previous form's handles stay as they were
    }
    return true;
}

void TargetScript::Update() {
    const GameManager* gm = GameManager::ins.get();
    if (!gm) return;
    // A form without an aim assist is looked at again as soon as the hero changes form.
    if (formPending || cPlayer != gm->C_Player || (UsesAim && !aim)) TakeForm();
    if (!UsesAim) return;
    const tf::Camera* cam = tf::Camera::main();
    AimAssist* a = aim.get();
    const tf::GameObject* form = player.get();
    if (!cam || !a || !form) return;
    const tf::Vector3 me = transform()->position();
    const tf::Vector3 eye = cam->transform()->position();
    dist = glm::distance(me, form->transform()->position());
    angle = tf::math::Angle(cam->transform()->forward(), me - eye);
    if (dist < a->assistRange && angle < kConeDegrees) {
        isInRange = true;
        if (!a->HasTarget(transform())) AddTarget();
    } else {
        isInRange = false;
        if (a->HasTarget(transform())) RemoveTarget();
    }
}

void TargetScript::AddTarget() {
    if (AimAssist* a = aim.get()) a->screenTargets.push_back(transform());
}

// The chosen target is cleared even when it was another enemy: the next frame chooses again
// from those that remain.
void TargetScript::RemoveTarget() {
    if (!UsesAim) return;
    AimAssist* a = aim.get();
    if (!a) return;
    const tf::Transform* me = transform();
    std::erase_if(a->screenTargets,
                  [me](const tf::Ref<tf::Transform>& e) { return e.get() == me; });
    a->target.reset();
}

}  // namespace game
