// Private to engine/physics: the Bullet side of PhysicsWorld, shared by its .cpp files
// (world sync and step, message delivery, queries, character motion). Never include it from a
// public header.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace tf {

class Collider;
class Rigidbody;
class Transform;

namespace phys {

enum class ProxyKind : uint8_t { Static, Kinematic, BodyPart, Character };

struct Proxy;
struct Body;

// Hung on every Bullet collision object (user pointer), so callbacks find our side.
struct ObjInfo {
    Proxy* proxy = nullptr;  // a single collider's object
    Body* body = nullptr;    // a dynamic rigid body's compound object
    int layer = 0;
    bool trigger = false;
    bool moving = false;  // kinematic, character or dynamic: can meet static colliders
    bool dynamic = false;
    uint64_t ownerId = 0;  // colliders of one body never meet each other
};

struct Proxy {
    Collider* collider = nullptr;  // valid while registered
    uint32_t handle = 0;           // collider's handle index: pair keys
    uint32_t serial = 0;           // registration number, to spot re-registration
    int32_t slot = -1;
    ProxyKind kind = ProxyKind::Static;
    bool dirty = true;
    bool inWorld = false;
    bool trigger = false;
    int layer = 0;
    Transform* transform = nullptr;
    uint32_t version = 0;
    Vector3 scale{1, 1, 1};
    btTransform offset = btTransform::getIdentity();  // shape centre in the object's frame
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionObject> object;  // null for body parts
    Body* body = nullptr;                       // body parts: the compound's owner
    int childIndex = -1;
    ObjInfo info;
};

struct Body {
    Rigidbody* rb = nullptr;
    int32_t slot = -1;
    bool dirty = true;
    bool inWorld = false;
    Transform* transform = nullptr;
    uint32_t version = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Proxy*> parts;
    ObjInfo info;
};

// A touching or overlapping pair found after a step.
struct PairHit {
    uint64_t key;
    Proxy* a;
    Proxy* b;
    const btPersistentManifold* manifold;
    bool trigger;
};

// A pair that touched or overlapped at the end of the last step.
struct PairState {
    uint64_t key;
    Ref<Collider> a, b;
    bool trigger;
};

enum class EventType : uint8_t { TriggerExit, TriggerEnter, TriggerStay, CollisionEnter };

struct Event {
    EventType type;
    Ref<Collider> a, b;
    uint32_t serialA, serialB;
    int collision = -1;  // index of the collision data (CollisionEnter)
};

struct CollisionData {
    Vector3 relativeVelocity;            // a's minus b's
    std::vector<ContactPoint> contacts;  // seen from a
};

inline uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}

class PairFilter;

}  // namespace phys

struct PhysicsWorld::Impl {
    Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<phys::PairFilter> filter;

    std::vector<std::unique_ptr<phys::Proxy>> proxies;  // by slot; reused
    std::vector<int32_t> freeProxies;
    std::vector<std::unique_ptr<phys::Body>> bodies;
    std::vector<int32_t> freeBodies;
    std::vector<phys::Proxy*> dirtyProxies;
    std::vector<phys::Body*> dirtyBodies;
    std::vector<std::unique_ptr<btCollisionObject>> objectPool;
    uint32_t nextSerial = 1;

    uint32_t layerMask[layers::kCount];
    std::set<std::pair<uint64_t, uint64_t>> ignoredPairs;  // instance ids, ordered

    std::vector<phys::PairHit> hits;         // scratch, per step
    std::vector<phys::PairState> pairs;      // state after the last step
    std::vector<phys::PairState> nextPairs;  // scratch
    std::vector<phys::Event> events;         // scratch
    std::vector<phys::Event> sortedEvents;   // scratch of the events' sort
    std::vector<phys::CollisionData> collisions;
    std::vector<Behaviour*> receivers;  // scratch
    bool dispatching = false;
    long steps = 0;
    // Counted by queries that may run on several threads at once.
    // Their own cache line: the data the queries read stays shared among the threads.
    alignas(64) std::atomic<long> sphereCasts{0};
    std::atomic<long> sweepShapeTests{0};
    alignas(64) char afterCounters = 0;

    // Query helpers
    btSphereShape querySphere{1.0f};
    btCollisionObject queryObject;

    // --- sync
    bool HasDirty() const { return !dirtyProxies.empty() || !dirtyBodies.empty(); }
    void FlushDirty();
    void BuildProxy(phys::Proxy& p);
    void RemoveProxyObject(phys::Proxy& p);
    void BuildBody(phys::Body& b);
    void RemoveBodyObject(phys::Body& b);
    // Pushes moved transforms into the physics world; `stepFollows` when a step comes next.
    void SyncMoved(bool stepFollows = false);
    void PlaceProxy(phys::Proxy& p);
    btTransform ObjectTransform(const phys::Proxy& p) const;
    std::unique_ptr<btCollisionObject> TakeObject();
    void ReturnObject(std::unique_ptr<btCollisionObject> o);
    void DropPairsOf(uint32_t handle);

    // --- pairs and messages
    bool Allowed(const phys::ObjInfo& a, const phys::ObjInfo& b) const;
    bool ProxiesAllowed(const phys::Proxy& a, const phys::Proxy& b) const;
    bool Ignored(const Collider& a, const Collider& b) const;
    void CollectPairs();
    void Dispatch();
    void Deliver(Collider& self, Collider& other, phys::EventType type, const Collision* c);
    phys::Proxy* Resolve(const btCollisionObject* obj, int childIndex) const;

    // --- query acceleration. Bullet's broadphase keeps two trees: objects boxed in the last
    // two steps (moving ones) and the rest (settled statics). A query whose layers hold no
    // moving object and no static placed in the last few steps needs only the settled tree.
    int movingOnLayer[layers::kCount] = {};
    long staticPlacedAt[layers::kCount];  // step count when a static of the layer was last boxed
    void NoteStaticPlaced(int layer) { staticPlacedAt[layer & 31] = steps; }
    bool SettledTreeSuffices(uint32_t mask) const;
    // Bullet's broadphase ray walk (world rayTest / convexSweepTest), over the settled tree alone
    // when `mask` allows it. The traversal stack is per thread.
    void BroadphaseRay(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& cb,
                       uint32_t mask, const btVector3& aabbMin = btVector3(0, 0, 0),
                       const btVector3& aabbMax = btVector3(0, 0, 0)) const;
    // As btCollisionWorld::convexSweepTest, through BroadphaseRay.
    void ConvexSweep(const btConvexShape* shape, const btTransform& from, const btTransform& to,
                     btCollisionWorld::ConvexResultCallback& cb, uint32_t mask) const;

    // --- queries
    bool Accepts(const btCollisionObject* obj, uint32_t mask, bool triggers,
                 const btCollisionObject* ignore) const;
    const btCollisionObject* ObjectOf(const Collider* c) const;
};

}  // namespace tf
