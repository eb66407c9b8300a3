// A navigation agent: moves its object over the current navigation mesh towards `destination`,
// steering around other agents (DetourCrowd). The movement runs after Update every frame
// (NavAgentSystem); game code sets the destination and reads the progress.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace tf {

class TypeInfo;

class NavAgentSystem;

class NavMeshAgent final : public Behaviour {
    TF_COMPONENT(NavMeshAgent)
public:
    static void Reflect(TypeInfo& t);
    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& o) : Behaviour(o) { CopySettings(o); }
    // Its copy assignment keeps run-time state: recycled copies are not made of it.
    bool Recyclable() const override { return false; }
    NavMeshAgent& operator=(const NavMeshAgent& o) {
        Behaviour::operator=(o);
        CopySettings(o);
        return *this;
    }
    ~NavMeshAgent() override;

    float speed = 3.5f;
    float angularSpeed = 120.0f;  // degrees per second
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    float baseOffset = 0.0f;  // height of the object's origin above the mesh
    float radius = 0.5f;
    float height = 2.0f;
    bool updatePosition = true;
    bool updateRotation = true;
    int areaMask = -1;

    // False when the point is not near the navigation mesh.
    bool SetDestination(const Vector3& target);
    Vector3 destination() const { return m_destination; }
    bool isStopped() const { return m_stopped; }
    void SetIsStopped(bool stopped);
    void ResetPath();
    // Moves the agent to a point on the mesh without walking there.
    bool Warp(const Vector3& position);

    bool hasPath() const { return m_hasPath; }
    // The last destination's path is not computed yet: its request waits in the shared queue
    // or the crowd is still searching.
    bool pathPending() const { return m_pending; }
    bool isOnNavMesh() const { return m_crowdIndex >= 0; }
    // Path length still to go (along the corridor's corners); 0 without a path. While the path
    // is pending (and right after SetDestination), the straight distance to the new goal.
    float remainingDistance() const { return m_remaining; }
    Vector3 velocity() const { return m_velocity; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavAgentSystem;
    void CopySettings(const NavMeshAgent& o) {
        speed = o.speed;
        angularSpeed = o.angularSpeed;
        acceleration = o.acceleration;
        stoppingDistance = o.stoppingDistance;
        baseOffset = o.baseOffset;
        radius = o.radius;
        height = o.height;
        updatePosition = o.updatePosition;
        updateRotation = o.updateRotation;
        areaMask = o.areaMask;
    }

    Vector3 m_destination{0, 0, 0};
    bool m_wantsPath = false;
    bool m_stopped = false;
    bool m_hasPath = false;
    bool m_queued = false;   // in the system's request queue
    bool m_pending = false;  // see pathPending()
    float m_remaining = 0;
    Vector3 m_velocity{0, 0, 0};
    NavAgentSystem* m_system = nullptr;
    int m_crowdIndex = -1;
    uint32_t m_version = 0;     // transform version we last wrote
    Vector3 m_placed{0, 0, 0};  // object position we last wrote
};

}  // namespace tf
