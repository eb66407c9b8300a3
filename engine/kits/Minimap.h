// The minimap: follows one tracked transform; objects carry markers that it shows around it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace tf {

class TypeInfo;

class Minimap : public Behaviour {
    TF_COMPONENT(Minimap)
public:
    static void Reflect(TypeInfo& t);
    Ref<Transform> target;  // the transform the map is centred on
    float radius = 120;     // metres shown from the centre to the edge

    void SetTarget(Transform* t) { target = t; }
};

}  // namespace tf
