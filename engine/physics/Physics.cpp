/*
 * Forwards the static physics calls to the physics world that belongs to the current World. That
 * world is looked up anew on each call and no state is kept here, so a change of current world
 * takes effect at the next call. Queries that produce a list pass the world an empty vector to
 * fill and return it by value. Hit and collision records reach their rigidbody, transform and
 * object through the collider they hold.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace tf {
namespace {
PhysicsWorld& Current() {
    return PhysicsWorld::Of(World::Current());
}
}  // namespace

// Null can mean two things: the record holds no collider, or its collider has no rigidbody
// attached.
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
Transform* RaycastHit::transform() const {
    return collider ? collider->transform() : nullptr;
}
GameObject* RaycastHit::gameObject() const {
    return collider ? collider->gameObject() : nullptr;
}
Rigidbody* Collision::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
Transform* Collision::transform() const {
    return collider ? collider->transform() : nullptr;
}
GameObject* Collision::gameObject() const {
    return collider ? collider->gameObject() : nullptr;
}

bool Physics::Raycast(const Vector3& o, const Vector3& d, float maxDistance, int mask,
                      QueryTriggerInteraction q) {
    // The world's query needs a record to write to, so a local one is passed and dropped; the
    // caller learns only whether something was hit.
    RaycastHit hit;
    return Current().Raycast(o, d, hit, maxDistance, mask, q);
}
bool Physics::Raycast(const Vector3& o, const Vector3& d, RaycastHit& hit, float maxDistance,
                      int mask, QueryTriggerInteraction q) {
    return Current().Raycast(o, d, hit, maxDistance, mask, q);
}
std::vector<RaycastHit> Physics::RaycastAll(const Vector3& o, const Vector3& d, float maxDistance,
                                            int mask, QueryTriggerInteraction q) {
    std::vector<RaycastHit> hits;
    Current().RaycastAll(o, d, hits, maxDistance, mask, q);
    return hits;
}
bool Physics::SphereCast(const Vector3& o, float radius, const Vector3& d, RaycastHit& hit,
                         float maxDistance, int mask, QueryTriggerInteraction q,
                         const Collider* ignore, const Transform* ignoreHierarchy) {
    return Current().SphereCast(o, radius, d, hit, maxDistance, mask, q, ignore, ignoreHierarchy);
}
std::vector<Collider*> Physics::OverlapSphere(const Vector3& c, float radius, int mask,
                                              QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    Current().OverlapSphere(c, radius, out, mask, q);
    return out;
}
void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    // The world takes references, so a null on either side makes the call do nothing.
    if (a && b) Current().IgnoreCollision(*a, *b, ignore);
}
bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
    // A null on either side answers false before the world is even looked up.
    return a && b && Current().GetIgnoreCollision(*a, *b);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    Current().IgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    return Current().GetIgnoreLayerCollision(a, b);
}
Vector3 Physics::gravity() {
    return Current().gravity();
}
void Physics::SetGravity(const Vector3& g) {
    Current().SetGravity(g);
}
bool Physics::queriesHitTriggers() {
    return Current().queriesHitTriggers();
}
void Physics::SetQueriesHitTriggers(bool v) {
    Current().SetQueriesHitTriggers(v);
}
void Physics::SyncTransforms() {
    Current().SyncTransforms();
}

}  // namespace tf
