// Layout of UI elements. Authoring follows the common convention: units of the canvas's
// reference resolution, anchors and pivot in 0..1 of the parent's rectangle with (0, 0) at its
// bottom-left, Y up. Computed rectangles come out in screen pixels (origin top-left, Y down), the
// space of pointer events. Layout is computed on demand from the fields, so it is always current.
// Rotation and scale of the object's Transform do not affect UI layout.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace tf {

class TypeInfo;

class Canvas;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const Vector2& p) const {
        return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax();
    }
    Rect Intersect(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

class RectTransform final : public Component {
    TF_COMPONENT(RectTransform)
public:
    static void Reflect(TypeInfo& t);
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};
    Vector2 anchoredPosition{0, 0};

    // Rectangle relative to the pivot, canvas units, Y up (as the common `rect`).
    Rect rect() const;
    // Rectangle in canvas units from the canvas's bottom-left, Y up.
    Rect canvasRect() const;
    // Rectangle in screen pixels, origin top-left, Y down.
    Rect screenRect() const;
    // Screen-pixel corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector2 corners[4]) const;
    bool ContainsScreenPoint(const Vector2& p) const { return screenRect().Contains(p); }

    // Stretches to fill the parent (anchors 0..1, no size delta or offset).
    void StretchToParent();
    // Nearest canvas in this object or its ancestors that has no canvas above it, or null.
    Canvas* rootCanvas() const;
    // Canvas units to pixels of the root canvas (1 without a canvas).
    float scaleFactor() const;
};

}  // namespace tf
