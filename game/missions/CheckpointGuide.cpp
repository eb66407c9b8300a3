/*
 * Points the HUD strip at the nearest live checkpoint on each LateUpdate: the active form's
 * position selects the target, its yaw gives the relative bearing, and these drive the marker,
 * arrows, icon and distance text. Without a form or a checkpoint the strip is hidden and m_target
 * is null, while bearing and distance keep their last values, so test target() before using them.
 */
#include "game/missions/CheckpointGuide.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/scene/TypeInfo.h"
#include "game/frontend/UiText.h"
#include "game/level/GameManager.h"
#include "game/missions/PickDropCheckPoint.h"

namespace game {

void CheckpointGuide::Reflect(tf::TypeInfo& t) {
    t.Field("guide", &CheckpointGuide::guide);
    t.Field("marker", &CheckpointGuide::marker);
    t.Field("icon", &CheckpointGuide::icon);
    t.Field("txtDistance", &CheckpointGuide::txtDistance);
    t.Field("arrowLeft", &CheckpointGuide::arrowLeft);
    t.Field("arrowRight", &CheckpointGuide::arrowRight);
    t.Field("halfWidth", &CheckpointGuide::halfWidth);
    t.Field("fieldAngle", &CheckpointGuide::fieldAngle);
    t.Field("arrivedDistance", &CheckpointGuide::arrivedDistance);
}

namespace {

// Null when the controller is missing, C_Player is outside Players, or the form is unset or
// inactive. The range test has to precede the indexing.
tf::Transform* ActiveForm() {
    GameManager* gm = GameManager::ins.get();
    if (!gm || gm->C_Player < 0 || size_t(gm->C_Player) >= gm->Players.size()) return nullptr;
    tf::GameObject* form = gm->Players[size_t(gm->C_Player)].player.get();
    return form && form->activeInHierarchy() ? form->transform() : nullptr;
}

}  // namespace

void CheckpointGuide::Show(bool on) {
    if (guide && guide->activeSelf() != on) guide->SetActive(on);
}

void CheckpointGuide::LateUpdate() {
    m_target = nullptr;
    tf::Transform* form = ActiveForm();
    if (!form) return Show(false);
    const tf::Vector3 from = form->position();
    float best = 0;
    for (PickDropCheckPoint* c : PickDropCheckPoint::live()) {
        tf::Vector3 d = c->transform()->position() - from;
        d.y = 0;
        const float dist = glm::length(d);
        // The first checkpoint is taken through !m_target, since best starts at 0; on a tie the
        // earlier one stays.
        if (!m_target || dist < best) {
            m_target = c;
            best = dist;
        }
    }
    if (!m_target) return Show(false);
    Show(true);

    const tf::Vector3 d = m_target->transform()->position() - from;
    m_distance = best;
    // atan2(x, z) measures from +z towards +x, as yaw does. An offset of 10 along +x gives 90;
    // with the form at yaw 60 the bearing is 30, half of a 60-degree field, so the marker sits at
    // 210 of 420.
    const float heading = glm::degrees(std::atan2(d.x, d.z));
    // Standing on the checkpoint its direction means nothing: the icon rests in the middle.
    m_bearing =
        m_distance > arrivedDistance ? tf::math::DeltaAngle(form->eulerAngles().y, heading) : 0;
    // Keeps the division below from a zero or negative field.
    const float field = std::max(fieldAngle, 1.0f);
    if (tf::RectTransform* m = marker.get())
        m->anchoredPosition.x = std::clamp(m_bearing / field, -1.0f, 1.0f) * halfWidth;
    if (arrowLeft) arrowLeft->SetActive(m_bearing < -field);
    if (arrowRight) arrowRight->SetActive(m_bearing > field);
    if (tf::Image* i = icon.get()) {
        const auto& tex = m_target->icon().shared();
        if (tex && i->sprite != tex) i->sprite = tex;
    }
    ui::SetText(txtDistance, std::to_string(int(std::lround(m_distance))) + " m");
}

}  // namespace game
