// The physics world of one scene world: a WorldSystem that owns the Bullet world, keeps it in
// step with the scene (colliders and bodies enter on enable, leave on disable or destroy, follow
// their transforms), runs one physics step per fixed step, and afterwards delivers trigger and
// collision messages through handles. It also answers the ray, sphere and overlap queries.
// Bullet stays inside the .cpp files; nothing here exposes it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/PhysicsTypes.h"

namespace tf {

class Collider;
class Rigidbody;
class CharacterController;
class Transform;

// Where a character controller's Move would take it, worked out without moving it.
struct CharacterMove {
    Vector3 position{0};      // the controller's transform position after the move
    Vector3 displacement{0};  // how far it moved
    uint32_t flags = 0;       // CollisionFlags bits
};

struct PhysicsStats {
    int colliders = 0;     // registered
    int bodies = 0;        // dynamic rigid bodies
    int triggerPairs = 0;  // overlapping trigger pairs after the last step
    int contactPairs = 0;  // touching solid pairs after the last step
    long steps = 0;
    long sphereCasts = 0;  // sphere casts asked for, over the world's life
    // Colliders that sphere casts passed the broadphase and the filters for and tested against
    // their shapes (the expensive part), over the world's life.
    long sweepShapeTests = 0;
};

class PhysicsWorld final : public WorldSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics of `world`, added to it on first use.
    static PhysicsWorld& Of(World& world);

    void OnFixedStep(World& world, float dt) override;
    void OnObjectDestroyed(World& world, GameObject& go) override;

    // --- settings
    Vector3 gravity() const;
    void SetGravity(const Vector3& g);
    bool queriesHitTriggers() const { return m_queriesHitTriggers; }
    void SetQueriesHitTriggers(bool v) { m_queriesHitTriggers = v; }
    // Layer matrix: pairs of layers that never touch nor trigger (symmetric).
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // Bit mask of the layers that `layer` interacts with.
    uint32_t LayerCollisionMask(int layer) const;
    // One pair of colliders: no further contacts or trigger messages between them.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

    // --- queries (see the `Physics` facade for the documented forms)
    // Raycast, SphereCast and PlanCharacterMove only read the world once it is up to date: after
    // PrepareQueries, several threads may run them at once as long as nothing changes the world
    // meanwhile (no component or transform changes, no moves, no step).
    void PrepareQueries();
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                 float maxDistance, int layerMask, QueryTriggerInteraction q,
                 const Collider* ignore = nullptr);
    int RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                   float maxDistance, int layerMask, QueryTriggerInteraction q);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                    float maxDistance, int layerMask, QueryTriggerInteraction q,
                    const Collider* ignore = nullptr, const Transform* ignoreHierarchy = nullptr);
    int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                      int layerMask, QueryTriggerInteraction q);
    // Brings every collider whose transform moved since the last step up to date now.
    void SyncTransforms();

    PhysicsStats stats() const;

    // --- used by the components
    void Attach(Collider& c);
    void Detach(Collider& c);
    void MarkDirty(Collider& c);
    void AttachBody(Rigidbody& rb);
    void DetachBody(Rigidbody& rb);
    void MarkDirty(Rigidbody& rb);
    uint32_t MoveCharacter(CharacterController& cc, const Vector3& delta);
    // MoveCharacter in two halves: the sweeps, read-only (false when the controller is not in
    // the world, the world is not prepared or the delta is not a number), and the move itself.
    // Plans made together see the others' controllers where they were before any is applied.
    bool PlanCharacterMove(const CharacterController& cc, const Vector3& delta,
                           CharacterMove& out) const;
    void ApplyCharacterMove(CharacterController& cc, const CharacterMove& move);

    struct Impl;

private:
    bool UseTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::Collide ||
               (q == QueryTriggerInteraction::UseGlobal && m_queriesHitTriggers);
    }
    std::unique_ptr<Impl> m;
    bool m_queriesHitTriggers = true;
};

}  // namespace tf
