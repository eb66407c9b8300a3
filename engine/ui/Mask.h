// Clipping of a subtree to this object's rectangle: children draw and take pointer hits only
// inside it. Both clip to the rectangle (scissor); Mask can also hide its own graphic.
#pragma once

#include "engine/core/Behaviour.h"

namespace tf {

class RectMask2D : public Behaviour {
    TF_COMPONENT(RectMask2D)
};

class Mask : public Behaviour {
    TF_COMPONENT(Mask)
public:
    bool showMaskGraphic = true;
};

}  // namespace tf
