/*
 * Moves the content rectangle by changing its anchoredPosition, either from pointer drags or, once
 * released, from the per-frame step in Advance(). Both paths measure limits with OutOfBounds() and
 * end in MoveContent(), which applies the axis switches, clamping and the change event. OnDrag()
 * keeps a smoothed velocity that Advance() later uses for coasting, and m_dragging keeps the two
 * from moving the content at once.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace tf {
namespace {

// Rubber-band resistance when dragging past a limit.
float Rubber(float overStretch, float viewSize) {
    // The result grows ever more slowly towards viewSize and keeps the sign of the input: 100
    // units of overshoot in a 100-unit view show as about 35.5.
    return (1 - 1 / (std::abs(overStretch) * 0.55f / std::max(viewSize, 1.0f) + 1)) * viewSize *
           (overStretch < 0 ? -1.0f : 1.0f);
}

}  // namespace

RectTransform* ScrollRect::View() const {
    return viewport ? viewport.get() : GetComponent<RectTransform>();
}

Vector2 ScrollRect::normalizedPosition() const {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return {0, 0};
    const Rect cr = c->canvasRect(), vr = v->canvasRect();
    Vector2 n(0, 0);
    const float rx = cr.width - vr.width, ry = cr.height - vr.height;
    // Scrollable range is content size minus view size. Content 300 wide starting at -50 behind a
    // view 100 wide at 0 gives 50 / 200 = 0.25. The threshold avoids dividing by a zero range and
    // leaves a fitting axis at 0.
    if (rx > 1e-4f) n.x = (vr.x - cr.x) / rx;
    if (ry > 1e-4f) n.y = (vr.y - cr.y) / ry;
    return n;
}

void ScrollRect::SetNormalizedPosition(const Vector2& p) {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return;
    const Rect cr = c->canvasRect(), vr = v->canvasRect();
    Vector2 delta(0, 0);
    const float rx = cr.width - vr.width, ry = cr.height - vr.height;
    // Inverts the formula of normalizedPosition(): the wanted content edge less the present one. p
    // is not clamped, so values outside 0..1 place the content past its limits.
    if (rx > 1e-4f) delta.x = (vr.x - p.x * rx) - cr.x;
    if (ry > 1e-4f) delta.y = (vr.y - p.y * ry) - cr.y;
    if (delta != Vector2(0, 0)) {
        c->anchoredPosition += delta;
        onValueChanged.Invoke();
    }
}

// Returns the correction, not the overshoot, so its sign is opposite to the excess: content
// dragged 30 units too far right gives -30. `extra` tests a move before it is made.
Vector2 ScrollRect::OutOfBounds(const Vector2& extra) const {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return {0, 0};
    Rect cr = c->canvasRect();
    cr.x += extra.x;
    cr.y += extra.y;
    const Rect vr = v->canvasRect();
    Vector2 off(0, 0);
    // Horizontal: content larger than the view must cover it; smaller content sits at the left.
    if (cr.width > vr.width) {
        if (cr.x > vr.x)
            off.x = vr.x - cr.x;
        else if (cr.xMax() < vr.xMax())
            off.x = vr.xMax() - cr.xMax();
    } else {
        off.x = vr.x - cr.x;
    }
    // Vertical: smaller content sits at the top.
    if (cr.height > vr.height) {
        if (cr.y > vr.y)
            off.y = vr.y - cr.y;
        else if (cr.yMax() < vr.yMax())
            off.y = vr.yMax() - cr.yMax();
    } else {
        off.y = vr.yMax() - cr.yMax();
    }
    // A locked axis reports no error, so neither clamping nor the spring moves it.
    if (!horizontal) off.x = 0;
    if (!vertical) off.y = 0;
    return off;
}

void ScrollRect::MoveContent(Vector2 delta) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    if (delta == Vector2(0, 0)) return;
    c->anchoredPosition += delta;
    // The clamp comes after the move because OutOfBounds() reads the content's current layout, and
    // before the event so that listeners see the final position.
    if (movementType == MovementType::Clamped) c->anchoredPosition += OutOfBounds();
    onValueChanged.Invoke();
}

void ScrollRect::OnPointerDown(PointerEventData&) {
    // A press stops coasting content even if no drag follows.
    m_velocity = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled()) return;
    m_dragging = true;
    m_velocity = {0, 0};
    // From where the press began: the distance before the drag threshold is not lost.
    m_lastPointer = e.pressPosition;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!m_dragging || !content) return;
    // Pointer positions are pixels while anchoredPosition is in canvas units, so the movement is
    // divided by the scale.
    const float scale = content->scaleFactor();
    // Screen Y grows downwards; canvas Y upwards.
    Vector2 delta((e.position.x - m_lastPointer.x) / scale,
                  -(e.position.y - m_lastPointer.y) / scale);
    m_lastPointer = e.position;
    if (movementType == MovementType::Elastic) {
        // Past a limit, the content follows the finger with growing resistance.
        RectTransform* v = View();
        const Vector2 before = OutOfBounds();
        const Vector2 after = OutOfBounds(delta);
        for (int a = 0; a < 2; ++a)
            if (after[a] != 0 && v) {
                const float viewSize = a == 0 ? v->canvasRect().width : v->canvasRect().height;
                const float over = -after[a];
                const float prevOver = -before[a];
                // Swaps the raw change in overshoot for the resisted one. From the limit, a drag
                // of 100 in a 100-unit view becomes 100 - 100 + 35.5 = 35.5; movement up to the
                // limit keeps its full length.
                delta[a] = (delta[a] - (over - prevOver)) +
                           (Rubber(over, viewSize) - Rubber(prevOver, viewSize));
            }
    }
    // The floor of one millisecond keeps the division below finite when no time has passed.
    const float dt = std::max(Time::unscaledDeltaTime(), 1e-3f);
    // Blends in the newest speed by dt * 10, about a sixth at 60 frames per second, so that one
    // uneven event does not decide the speed after release.
    m_velocity = m_velocity + (delta / dt - m_velocity) * std::min(1.0f, dt * 10);
    MoveContent(delta);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // m_velocity is left as it is: Advance() coasts on it from the next step.
    m_dragging = false;
}

void ScrollRect::LateUpdate() {
    Advance(Time::unscaledDeltaTime());
}

void ScrollRect::Advance(float dt) {
    RectTransform* c = content.get();
    // During a drag the pointer alone positions the content; a spring step here would pull against
    // it.
    if (!c || m_dragging || dt <= 0) return;
    const Vector2 off = OutOfBounds();
    Vector2 delta(0, 0);
    for (int a = 0; a < 2; ++a) {
        if (movementType == MovementType::Elastic && std::abs(off[a]) > 1e-3f) {
            // Critically damped spring back over `elasticity` seconds.
            const float smooth = std::max(1e-3f, elasticity);
            const float omega = 2 / smooth, x = omega * dt;
            const float k = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
            const float change = -off[a];
            // The old spring velocity is needed here, so it is updated only afterwards. `change`
            // is the present overshoot and `next` what remains: from 10 down to 6, delta is -10 +
            // 6 = -4.
            const float temp = (m_springVelocity[a] + omega * change) * dt;
            m_springVelocity[a] = (m_springVelocity[a] - omega * temp) * k;
            const float next = (change + temp) * k;  // overshoot left after this step
            delta[a] = off[a] + next;
            // The spring approaches its target without quite arriving, so the last half unit is
            // taken in one step and the spring comes to rest.
            if (std::abs(next) < 0.5f) delta[a] = off[a], m_springVelocity[a] = 0;
            m_velocity[a] = 0;
        } else if (inertia) {
            // The power makes the decay independent of frame rate: at 0.135 a velocity of 1000 is
            // 135 after one second, however many steps that took.
            m_velocity[a] *= std::pow(decelerationRate, dt);
            if (std::abs(m_velocity[a]) < 1) m_velocity[a] = 0;
            delta[a] = m_velocity[a] * dt;
        } else {
            m_velocity[a] = 0;
        }
    }
    MoveContent(delta);
}

}  // namespace tf
