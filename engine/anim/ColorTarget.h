// What a clip's colour curve drives: any component that shows a material colour (a renderer)
// implements this, and the animation layer finds it among the animated object's components.
// The animation layer knows nothing else of rendering.
#pragma once

#include "engine/core/Math.h"

namespace tf {

class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual void SetAnimatedColor(const Color& color) = 0;
    virtual Color GetAnimatedColor() const = 0;
};

}  // namespace tf
