// Third-person orbit camera rig: keeps its object at `distance` behind and above a target,
// orbiting by a horizontal angle `x` and a pitch `y`. The "Horizontal" axis turns the orbit at
// `TurnSpeed` (so a controller may use `x` as its heading), the look axes turn and tilt it, and
// a sphere cast from the pivot pulls the camera in front of scenery that would hide the target.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTypes.h"

namespace tf {

class TypeInfo;

class OrbitCameraRig : public Behaviour {
    TF_COMPONENT(OrbitCameraRig)
public:
    Ref<Transform> target;
    float x = 0;          // horizontal orbit angle, degrees
    float y = 15;         // pitch, degrees
    float TurnSpeed = 5;  // "Horizontal" turns x by axis * TurnSpeed * 0.1 per 1/60 s
    float xSpeed = 5;     // look speed: "Mouse X" turns x by axis * xSpeed * 0.04 per frame
    float ySpeed = 5;     // "Mouse Y" tilts y by axis * ySpeed * 0.04 per frame
    float yMinLimit = -20;
    float yMaxLimit = 70;
    float distance = 8;
    float minDistance = 1;
    Vector3 pivotOffset{0, 1.5f, 0};  // the point looked at, above the target's origin
    float collisionRadius = 0.3f;
    int collisionMask = layers::kDefaultRaycastLayers;
    std::string turnAxis = "Horizontal";
    std::string lookAxisX = "Mouse X";
    std::string lookAxisY = "Mouse Y";
    // Also face the target along x: the rig steers the form.
    bool rotateTarget = false;

    // Whenever the rig is switched on, its heading x starts at the target's own heading: the
    // camera comes up behind a form that was placed at a start pose, and a rig that steers keeps
    // that pose.
    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;

    // Places the camera for the current angles without reading input.
    void Place();
    // Distance of the camera from the pivot after the last placement.
    float currentDistance() const { return m_currentDistance; }

    static void Reflect(TypeInfo& t);

private:
    float m_currentDistance = 0;
};

}  // namespace tf
