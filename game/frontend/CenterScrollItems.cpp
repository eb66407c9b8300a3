/*
 * CenterOnItem turns the gap between an item and the mask's centre into a target in normalized
 * scroll coordinates, and Update closes in on that target frame by frame. ChangePosition connects
 * them: it is raised once a target is ready and dropped when the view has snapped to it. Awake
 * gathers the handles first; without them CenterOnItem returns and leaves the view as it is.
 */
#include "game/frontend/CenterScrollItems.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Mask.h"

namespace game {

namespace {

// Centre of a rectangle in the canvas's units. The UI lays out without rotation or scale, so
// differences of these centres are differences in the scroll view's own space too.
tf::Vector2 CentreOf(const tf::RectTransform* rt) {
    return rt->canvasRect().center();
}

// A zero span (an axis that does not scroll) contributes nothing instead of a division by zero.
float Share(float delta, float span) {
    return std::abs(span) > 1e-4f ? delta / span : 0;
}

}  // namespace

void CenterScrollItems::Reflect(tf::TypeInfo& t) {
    t.Field("maskTransform", &CenterScrollItems::maskTransform);
    t.Field("ChangePosition", &CenterScrollItems::ChangePosition);
    t.Field("newNormalizedPosition", &CenterScrollItems::newNormalizedPosition);
    t.Field("Dist", &CenterScrollItems::Dist);
    t.Method("Reset", &CenterScrollItems::Reset);
}

void CenterScrollItems::Awake() {
    mScrollRect = GetComponent<tf::ScrollRect>();
    mScrollTransform = GetComponent<tf::RectTransform>();
    if (tf::ScrollRect* s = mScrollRect.get()) mContent = s->content;
    Reset();
}

void CenterScrollItems::Reset() {
    // A mask that is already set wins. Otherwise a Mask is preferred to a RectMask2D, and with
    // neither found CenterOnItem has no effect.
    if (maskTransform) return;
    if (tf::Mask* m = gameObject()->GetComponentInChildren<tf::Mask>(true))
        maskTransform = m->GetComponent<tf::RectTransform>();
    else if (tf::RectMask2D* r = gameObject()->GetComponentInChildren<tf::RectMask2D>(true))
        maskTransform = r->GetComponent<tf::RectTransform>();
}

void CenterScrollItems::CenterOnItem(tf::RectTransform* target) {
    tf::ScrollRect* scroll = mScrollRect.get();
    tf::RectTransform* content =
        mContent ? mContent.get() : (scroll ? scroll->content.get() : nullptr);
    tf::RectTransform* view = mScrollTransform.get();
    if (!target || !scroll || !content || !view || !maskTransform) return;
    const tf::Vector2 itemCentre = CentreOf(target);
    const tf::Vector2 maskCentre = CentreOf(maskTransform.get());
    tf::Vector2 difference = maskCentre - itemCentre;
    if (!scroll->horizontal) difference.x = 0;
    if (!scroll->vertical) difference.y = 0;
    const tf::Rect c = content->canvasRect(), v = view->canvasRect();
    // The scrollable span is the content's size less the view's. With content 1000 wide, a view of
    // 400 and an item 150 right of the centre, the share is -150 / 600 = -0.25, so a position of
    // 0.5 becomes 0.75.
    const tf::Vector2 normalised(Share(difference.x, c.width - v.width),
                                 Share(difference.y, c.height - v.height));
    newNormalizedPosition = scroll->normalizedPosition() - normalised;
    // An item near an end cannot reach the centre without pulling the content past its edge, so
    // the target stops at that end unless movement is unrestricted.
    if (scroll->movementType != tf::MovementType::Unrestricted) {
        newNormalizedPosition.x = std::clamp(newNormalizedPosition.x, 0.0f, 1.0f);
        newNormalizedPosition.y = std::clamp(newNormalizedPosition.y, 0.0f, 1.0f);
    }
    ChangePosition = true;
}

void CenterScrollItems::Update() {
    if (!ChangePosition) return;
    tf::ScrollRect* scroll = mScrollRect.get();
    if (!scroll) return;
    const tf::Vector2 now = scroll->normalizedPosition();
    // Each frame covers a fraction of the remaining gap: 0.02 s gives 0.05, so the glide starts
    // fast and slows down.
    const float k = tf::Time::deltaTime() * 2.5f;
    scroll->SetNormalizedPosition(now + (newNormalizedPosition - now) * k);
    Dist = (newNormalizedPosition.x - scroll->normalizedPosition().x) * 1000;
    // Steps proportional to the gap only approach the target, so a horizontal gap within 0.001 of
    // the range is closed by an exact snap.
    if (Dist >= -1 && Dist <= 1) {
        scroll->SetNormalizedPosition(newNormalizedPosition);
        ChangePosition = false;
        tf::Log::Info("Changed");
    }
}

}  // namespace game
