// Scene-wide look: hemispheric ambient light and distance fog. One set for the running scene.
#pragma once

#include "engine/core/Math.h"

namespace tf {

struct RenderSettings {
    Color ambientSky{0.55f, 0.62f, 0.75f, 1};
    Color ambientGround{0.30f, 0.27f, 0.24f, 1};
    bool fog = true;
    Color fogColor{0.72f, 0.80f, 0.88f, 1};
    float fogStart = 80;
    float fogEnd = 400;

    static RenderSettings& Current();
};

}  // namespace tf
