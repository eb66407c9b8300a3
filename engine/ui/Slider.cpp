/*
 * Keeps one number within limits and mirrors it in the anchors of the fill and handle rectangles.
 * Pointer input becomes a 0..1 fraction along the slider's screen rectangle and goes through
 * SetNormalizedValue() to SetValue(), which cleans, stores, redraws and notifies in that order.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace tf {

float Slider::Clean(float v) const {
    // Sorting the limits lets minValue exceed maxValue; std::clamp requires its low bound not to
    // be above the high one.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    const float next = Clean(v);
    // Comparing after cleaning means that a whole-number slider dragged from 2.1 to 2.4 stays at 2
    // and raises no event.
    if (next == m_value) return;
    m_value = next;
    UpdateVisuals();
    onValueChanged.Invoke(m_value);
}

void Slider::SetValueWithoutNotify(float v) {
    m_value = Clean(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // Equal limits would divide zero by zero. A descending range works: from 10 to 0, the value
    // 7.5 gives -2.5 / -10 = 0.25.
    if (maxValue == minValue) return 0;
    return std::clamp((m_value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool horizontal =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    if (RectTransform* f = fillRect.get()) {
        // Only the anchors along the slider's axis change. At t = 0.3 the fill spans 0..0.3, or
        // 0.7..1 when reversed.
        f->anchorMin[axis] = reversed ? 1 - t : 0;
        f->anchorMax[axis] = reversed ? 1 : t;
    }
    if (RectTransform* h = handleRect.get()) {
        const float p = reversed ? 1 - t : t;
        // With both anchors on one point the handle's length along the axis comes from its
        // sizeDelta alone.
        h->anchorMin[axis] = h->anchorMax[axis] = p;
    }
}

void Slider::SetFromPointer(const Vector2& s) {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Rect r = rt->screenRect();
    float t = 0;
    switch (direction) {
        case SliderDirection::LeftToRight:
            t = (s.x - r.x) / std::max(1e-6f, r.width);
            break;
        case SliderDirection::RightToLeft:
            t = (r.xMax() - s.x) / std::max(1e-6f, r.width);
            break;
        case SliderDirection::BottomToTop:
            // Screen Y grows downwards, so the bottom is yMax(): with y 100, height 200 and the
            // pointer at 250, t is (300 - 250) / 200 = 0.25.
            t = (r.yMax() - s.y) / std::max(1e-6f, r.height);
            break;
        case SliderDirection::TopToBottom:
            t = (s.y - r.y) / std::max(1e-6f, r.height);
            break;
    }
    SetNormalizedValue(std::clamp(t, 0.0f, 1.0f));
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // The limits are public fields and may have changed since the value was stored, so it is
    // cleaned again, without an event.
    m_value = Clean(m_value);
    UpdateVisuals();
}

}  // namespace tf
