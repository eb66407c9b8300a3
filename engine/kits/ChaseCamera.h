// A chase camera for a vehicle: stays `distance` behind and `height` above its target, swinging
// round after the target's heading with a lag, and looks at a point above the target. A sphere
// cast from that point toward the camera pulls it in front of any scenery (a building, a wall)
// that would stand between, so the camera is never inside a building.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTypes.h"

namespace tf {

class TypeInfo;

class ChaseCamera : public Behaviour {
    TF_COMPONENT(ChaseCamera)
public:
    static void Reflect(TypeInfo& t);

    Ref<Transform> target;
    float distance = 11;
    float height = 4.5f;
    Vector3 lookOffset{0, 1.8f, 0};  // the point looked at, above the target's origin
    float followRate = 4;            // per second: how fast the camera swings after the heading
    float collisionRadius = 0.4f;
    int collisionMask = layers::kDefaultRaycastLayers;

    // Switched on, the camera comes up straight behind its target.
    void OnEnable() override;
    void LateUpdate() override;

    // Places the camera for the current heading without easing.
    void Place();
    float currentDistance() const { return m_currentDistance; }
    float heading() const { return m_yaw; }

private:
    float m_yaw = 0;
    float m_currentDistance = 0;
};

}  // namespace tf
