// Clipping of a subtree to this object's rectangle: children draw and take pointer hits only
// inside it. Both clip to the rectangle (scissor); Mask can also hide its own graphic.
#pragma once

#include "engine/core/Behaviour.h"

namespace tf {

class TypeInfo;

class RectMask2D : public Behaviour {
    TF_COMPONENT(RectMask2D)
public:
    static void Reflect(TypeInfo& t);
};

class Mask : public Behaviour {
    TF_COMPONENT(Mask)
public:
    static void Reflect(TypeInfo& t);
    bool showMaskGraphic = true;
};

}  // namespace tf
