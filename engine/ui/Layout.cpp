/*
 * Works out UI rectangles on demand. A root canvas gives the screen-sized base, each RectTransform
 * below it resolves its anchors against its parent's canvasRect(), and screenRect() turns the
 * result into pixels with Y down. Nothing is cached, so a changed field shows in the next query,
 * and a query walks up the parent chain again.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace tf {

Rect Rect::Intersect(const Rect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    // Disjoint rectangles end up with zero width or height instead of a negative one: spans 0..10
    // and 20..30 give x 20 and width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// ---- Canvas

float Canvas::scaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return 1;
    const float w = float(Screen::width()) / std::max(1.0f, referenceResolution.x);
    const float h = float(Screen::height()) / std::max(1.0f, referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // The blend is done on logarithms so that opposite ratios cancel: width ratio 2 and height
    // ratio 0.5 with a match of 0.5 give scale 1, where a plain average would give 1.25.
    return std::exp2(std::log2(w) * (1 - m) + std::log2(h) * m);
}

Vector2 Canvas::size() const {
    const float s = scaleFactor();
    return {float(Screen::width()) / s, float(Screen::height()) / s};
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::OnEnable() {
    s_registry.Add(this, m_slot);
}
void Canvas::OnDisable() {
    s_registry.Remove(m_slot);
}

// ---- RectTransform

Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    for (Transform* t = transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

float RectTransform::scaleFactor() const {
    Canvas* c = rootCanvas();
    return c ? c->scaleFactor() : 1.0f;
}

Rect RectTransform::canvasRect() const {
    // The root canvas covers the screen whatever its own fields say.
    if (Canvas* c = GetComponent<Canvas>(); c && c->isRootCanvas()) {
        Vector2 s = c->size();
        return {0, 0, s.x, s.y};
    }
    Rect parent;
    Transform* p = transform()->parent();
    RectTransform* prt = p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
    if (prt) {
        parent = prt->canvasRect();
    } else {
        // Without a RectTransform on the direct parent the chain ends here, and the whole screen
        // in canvas units serves as the parent.
        const float s = scaleFactor();
        parent = {0, 0, float(Screen::width()) / s, float(Screen::height()) / s};
    }
    const Vector2 pmin(parent.x, parent.y), psize(parent.width, parent.height);
    const Vector2 lo = pmin + psize * anchorMin, hi = pmin + psize * anchorMax;
    // sizeDelta adds to the span between the anchors. Parent width 800, anchors 0.25 and 0.75,
    // sizeDelta 20, pivot 0.5 and no offset: size 420, pivot at 400, left edge at 190.
    const Vector2 size = (hi - lo) + sizeDelta;
    const Vector2 pivotPos = lo + (hi - lo) * pivot + anchoredPosition;
    const Vector2 min = pivotPos - size * pivot;
    return {min.x, min.y, size.x, size.y};
}

Rect RectTransform::rect() const {
    Rect r = canvasRect();
    return {-r.width * pivot.x, -r.height * pivot.y, r.width, r.height};
}

Rect RectTransform::screenRect() const {
    const Rect r = canvasRect();
    const float s = scaleFactor();
    // The top edge in Y up becomes the y origin in Y down, hence the height is added before the
    // flip.
    return {r.x * s, float(Screen::height()) - (r.y + r.height) * s, r.width * s, r.height * s};
}

void RectTransform::GetWorldCorners(Vector2 c[4]) const {
    const Rect r = screenRect();
    // In Y-down pixels yMax() is the bottom edge.
    c[0] = {r.x, r.yMax()};
    c[1] = {r.x, r.y};
    c[2] = {r.xMax(), r.y};
    c[3] = {r.xMax(), r.yMax()};
}

void RectTransform::StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

}  // namespace tf
