// Root of a UI: a screen-space overlay drawn over every camera, scaled with the screen from a
// reference resolution (default 1920 x 1080). Canvases draw in ascending sortingOrder; within a
// canvas, later elements in hierarchy order draw on top and are hit first.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Registry.h"

namespace tf {

class TypeInfo;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas final : public Behaviour {
    TF_COMPONENT(Canvas)
public:
    static void Reflect(TypeInfo& t);
    int sortingOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;  // 0: follow width, 1: follow height (log blend between)

    float scaleFactor() const;
    // Canvas size in canvas units.
    Vector2 size() const;
    bool isRootCanvas() const;

    // Enabled canvases of active objects.
    static const std::vector<Canvas*>& all() { return s_registry.items(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline Registry<Canvas> s_registry;
    int64_t m_slot = -1;
};

}  // namespace tf
