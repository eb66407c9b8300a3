// Moves its object on a slow horizontal circle around `center`, always looking at the centre:
// the drifting view behind a menu. The angle advances with scaled time, so a paused game holds
// the view still.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace tf {

class TypeInfo;

class OrbitingCamera : public Behaviour {
    TF_COMPONENT(OrbitingCamera)
public:
    Vector3 center{0, 0, 0};
    float radius = 80;
    float height = 45;  // above the centre
    float speed = 6;    // degrees per second; negative turns the other way
    float angle = 0;    // degrees around Y from +Z, advanced as it runs

    static void Reflect(TypeInfo& t);

    void Start() override;
    void LateUpdate() override;
    // Puts the object at the current angle and turns it to the centre.
    void Place();
};

}  // namespace tf
