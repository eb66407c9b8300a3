/*
 * Each Update drops dead handles, places the crosshair on the target picked last time, then picks
 * the entry nearest the screen centre for the next frame. Other code fills screenTargets; the
 * shooter reads the outcome through aimTarget().
 */
#include "game/combat/AimAssist.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/RectTransform.h"

namespace game {

void AimAssist::Reflect(tf::TypeInfo& t) {
    t.Field("screenTargets", &AimAssist::screenTargets);
    t.Field("target", &AimAssist::target);
    t.Field("aimCrosshair", &AimAssist::aimCrosshair);
    t.Field("uiOffset", &AimAssist::uiOffset);
    t.Field("assistRange", &AimAssist::assistRange);
}

namespace {

// Moves the element so that its pivot lands on the screen pixel `p` (origin top-left, Y down).
void SetScreenPosition(tf::RectTransform& rt, const tf::Vector2& p) {
    const float s = rt.scaleFactor();
    const tf::Rect r = rt.canvasRect();
    const tf::Vector2 pivotNow(r.x + r.width * rt.pivot.x, r.y + r.height * rt.pivot.y);
    // Pixels count down from the top while the canvas counts up from the bottom, hence the flip
    // before dividing by the scale. On a screen 1080 high at scale 2, pixel (400, 300) becomes
    // (200, 390).
    const tf::Vector2 wanted(p.x / s, (float(tf::Screen::height()) - p.y) / s);
    // Shifting by the difference works for whatever anchors the element has, since the anchored
    // position itself is never computed.
    rt.anchoredPosition += wanted - pivotNow;
}

}  // namespace

void AimAssist::Start() {
    if (tf::Image* c = aimCrosshair.get(); c && !c->gameObject()->activeSelf())
        c->gameObject()->SetActive(true);
}

void AimAssist::Update() {
    // An enemy removed from the scene leaves a dead handle behind: it is no target.
    std::erase_if(screenTargets, [](const tf::Ref<tf::Transform>& t) { return !t; });
    PlaceCrosshair();
    // The check is needed because targetIndex() returns 0 for an empty list too, which would index
    // past its end.
    if (!screenTargets.empty()) target = screenTargets[size_t(targetIndex())];
}

// The crosshair follows the target chosen in the previous frame.
void AimAssist::PlaceCrosshair() {
    tf::Image* crosshair = aimCrosshair.get();
    if (!crosshair) return;
    tf::RectTransform* rt = crosshair->GetComponent<tf::RectTransform>();
    const tf::Transform* t = target.get();
    if (!t) {
        // With no target the crosshair goes back to its anchor point.
        if (rt) rt->anchoredPosition = {0, 0};
        return;
    }
    if (screenTargets.empty()) return;
    if (!crosshair->gameObject()->activeSelf()) crosshair->gameObject()->SetActive(true);
    const tf::Camera* cam = tf::Camera::main();
    if (!cam || !rt) return;
    const tf::Vector3 at = t->position() + tf::Vector3(uiOffset.x, uiOffset.y, 0);
    const tf::Vector3 screen = cam->WorldToScreenPoint(at);
    SetScreenPosition(*rt, {screen.x, screen.y});
}

int AimAssist::targetIndex() const {
    const tf::Camera* cam = tf::Camera::main();
    const tf::Vector2 centre(float(tf::Screen::width() / 2), float(tf::Screen::height() / 2));
    int best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < screenTargets.size(); ++i) {
        // Without a camera every entry keeps distance 0, so all tie and the last one wins.
        float d = 0;
        const tf::Transform* t = screenTargets[i].get();
        if (cam && t) {
            const tf::Vector3 p = cam->WorldToScreenPoint(t->position());
            d = glm::distance(tf::Vector2(p.x, p.y), centre);
        }
        // Distances of 40, 25 and 25 give index 2. Starting from infinity lets the first entry
        // with an ordinary distance be taken.
        if (d <= bestDistance) {  // ties go to the later entry
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

bool AimAssist::HasTarget(const tf::Transform* t) const {
    // The null test comes first because a dead handle in the list also yields null and would
    // otherwise match.
    return t && std::any_of(screenTargets.begin(), screenTargets.end(),
                            [t](const tf::Ref<tf::Transform>& e) { return e.get() == t; });
}

}  // namespace game
