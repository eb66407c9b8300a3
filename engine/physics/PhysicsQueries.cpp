// Ray, sphere and overlap queries against the current state of the Bullet world.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace tf {

using namespace phys;

// Decides from an object's record alone, before any shape test, if a query may see it. An object
// without an ObjInfo is refused, so code that runs after this test can read the user pointer
// without a null check. A mask of 0b101 lets layers 0 and 2 through; the shift needs a layer from
// 0 to 31.
bool PhysicsWorld::Impl::Accepts(const btCollisionObject* obj, uint32_t mask, bool triggers,
                                 const btCollisionObject* ignore) const {
    if (obj == ignore) return false;
    auto* info = static_cast<const ObjInfo*>(obj->getUserPointer());
    if (!info) return false;
    if (info->trigger && !triggers) return false;
    return (mask & (1u << info->layer)) != 0;
}

// Maps a collider to the Bullet object that carries it. A part of a compound body gives the body's
// single object, so ignoring one part in a query leaves out the body's other parts too. A null
// collider, or one without a slot, gives null, which makes Accepts ignore nothing.
const btCollisionObject* PhysicsWorld::Impl::ObjectOf(const Collider* c) const {
    if (!c || c->physicsSlot() < 0) return nullptr;
    const Proxy& p = *proxies[size_t(c->physicsSlot())];
    if (p.object) return p.object.get();
    if (p.body && p.body->body) return p.body->body.get();
    return nullptr;
}

// Bullet moves an object boxed at one step into the settled tree two steps later (two stages);
// one more step of margin.
constexpr long kSettleSteps = 3;

// Tells if a query on these layers can skip the tree of moving objects. Each masked layer must
// have nothing moving on it, and its last static placement must be at least kSettleSteps old:
// placed at step 10, it counts as settled from step 13. Skipping earlier could miss colliders that
// still wait in the moving tree.
bool PhysicsWorld::Impl::SettledTreeSuffices(uint32_t mask) const {
    // Clearing the lowest set bit each round visits the masked layers alone: 0b1010 gives layer 1,
    // then layer 3. The zero test must come first, because __builtin_ctz is undefined for 0.
    for (uint32_t m = mask; m; m &= m - 1) {
        const int layer = __builtin_ctz(m);
        if (movingOnLayer[layer] > 0 || steps < staticPlacedAt[layer] + kSettleSteps) return false;
    }
    return true;
}

namespace {

// Adapts a tree walk to a broadphase callback. The answer of process is dropped, so returning
// false there does not end the walk.
struct LeafToCallback final : btDbvt::ICollide {
    btBroadphaseRayCallback& cb;
    explicit LeafToCallback(btBroadphaseRayCallback& c) : cb(c) {}
    void Process(const btDbvtNode* leaf) override {
        cb.process(static_cast<btBroadphaseProxy*>(leaf->data));
    }
};

// Passes a compound child's hits on with the child's index, as Bullet's compound sweep does.
struct ChildHits final : btCollisionWorld::ConvexResultCallback {
    btCollisionWorld::ConvexResultCallback& parent;
    int index;
    // Takes over the parent's closest fraction, so the sweep against this child is limited from
    // the start by hits found earlier.
    ChildHits(btCollisionWorld::ConvexResultCallback& p, int i) : parent(p), index(i) {
        m_closestHitFraction = p.m_closestHitFraction;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return parent.needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = index;
        // An info that is already set is kept, so in nested compounds the innermost index wins.
        // The info lives in this stack frame, so the parent must copy the index during the call,
        // as ClosestSweep does.
        if (!r.m_localShapeInfo) r.m_localShapeInfo = &info;
        const btScalar f = parent.addSingleResult(r, normalInWorld);
        // The parent may have refused the hit, so its fraction is copied rather than the hit's
        // own. Otherwise a refused hit would cut the rest of this child's sweep short.
        m_closestHitFraction = parent.m_closestHitFraction;
        return f;
    }
};

// One object's part of a convex sweep. Compounds are opened here rather than in Bullet, whose
// compound sweep records itself in a profiler that is not safe on several threads at once.
void SweepOne(const btConvexShape* shape, const btTransform& from, const btTransform& to,
              const btCollisionObject* obj, const btCollisionShape* target,
              const btTransform& targetTransform, int childIndex,
              btCollisionWorld::ConvexResultCallback& result) {
    if (target->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(target);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            ChildHits child(result, i);
            // The child's pose is relative to the compound, so the product is its world pose. The
            // object passed down stays the whole compound; the index alone tells which child was
            // hit.
            SweepOne(shape, from, to, obj, compound->getChildShape(i),
                     targetTransform * compound->getChildTransform(i), i, child);
        }
        return;
    }
    btCollisionObjectWrapper wrap(nullptr, target, obj, targetTransform, -1, childIndex);
    btCollisionWorld::objectQuerySingleInternal(shape, from, to, &wrap, result, 0);
}

// The convex sweep's per-object step, as Bullet's own sweep does it.
struct SweepObjects final : btBroadphaseRayCallback {
    const btConvexShape* shape;
    btTransform from, to;
    btCollisionWorld::ConvexResultCallback& result;
    // Prepares the ray data that the tree walk reads. A motion of (0, -10, 0) gives the direction
    // (0, -1, 0), an inverse of -1 with sign 1 on y, and a length of 10. Axes without motion get a
    // huge inverse in place of a division by zero.
    SweepObjects(const btConvexShape* s, const btTransform& f, const btTransform& t,
                 btCollisionWorld::ConvexResultCallback& r)
        : shape(s), from(f), to(t), result(r) {
        const btVector3 motion = to.getOrigin() - from.getOrigin();
        const btVector3 dir = motion.fuzzyZero() ? btVector3(0, 0, 0) : motion.normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(motion);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == btScalar(0)) return false;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (result.needsCollision(obj->getBroadphaseHandle()))
            SweepOne(shape, from, to, obj, obj->getCollisionShape(), obj->getWorldTransform(), -1,
                     result);
        return true;
    }
};

}  // namespace

// Walks Bullet's two broadphase trees, set 0 with the moving objects and set 1 with the settled
// ones, and passes on the proxies whose boxes the ray crosses. The box from aabbMin to aabbMax
// widens the ray to the size of a swept shape.
void PhysicsWorld::Impl::BroadphaseRay(const btVector3& from, const btVector3& to,
                                       btBroadphaseRayCallback& cb, uint32_t mask,
                                       const btVector3& aabbMin, const btVector3& aabbMax) const {
    // One stack per thread keeps its capacity between queries, and queries on different threads do
    // not share it.
    thread_local btAlignedObjectArray<const btDbvtNode*> stack;
    LeafToCallback leaves(cb);
    // The moving tree first, as Bullet's own walk does.
    for (int set = SettledTreeSuffices(mask) ? 1 : 0; set < 2; ++set) {
        const btDbvt& tree = broadphase->m_sets[set];
        tree.rayTestInternal(tree.m_root, from, to, cb.m_rayDirectionInverse, cb.m_signs,
                             cb.m_lambda_max, aabbMin, aabbMax, stack, leaves);
    }
}

void PhysicsWorld::Impl::ConvexSweep(const btConvexShape* shape, const btTransform& from,
                                     const btTransform& to,
                                     btCollisionWorld::ConvexResultCallback& cb,
                                     uint32_t mask) const {
    // The box of the shape over the rotation between the two poses, as Bullet's sweep makes it.
    btVector3 linVel, angVel, aabbMin, aabbMax;
    btTransformUtil::calculateVelocity(from, to, 1, linVel, angVel);
    btTransform r = btTransform::getIdentity();
    // Only the rotation is copied, as the box must be relative to the shape's own centre. A sphere
    // of radius 0.5 that does not turn gives a box from -0.5 to 0.5 on each axis.
    r.setRotation(from.getRotation());
    shape->calculateTemporalAabb(r, btVector3(0, 0, 0), angVel, 1, aabbMin, aabbMax);
    SweepObjects objects(shape, from, to, cb);
    BroadphaseRay(from.getOrigin(), to.getOrigin(), objects, mask, aabbMin, aabbMax);
}

namespace {

struct QueryArgs {
    const PhysicsWorld::Impl* impl;
    uint32_t mask;
    bool triggers;
    const btCollisionObject* ignore;
    const Transform* ignoreRoot = nullptr;  // and everything under it
    bool Need(btBroadphaseProxy* proxy) const {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!impl->Accepts(obj, mask, triggers, ignore)) return false;
        return !ignoreRoot || !InIgnoredHierarchy(obj);
    }
    // Looks at the transform of the object's own collider or else of its body, so a compound body
    // is left out or kept as a whole. Need calls this after Accepts, which has refused objects
    // without an ObjInfo, so info is not null here.
    bool InIgnoredHierarchy(const btCollisionObject* obj) const {
        const auto* info = static_cast<const ObjInfo*>(obj->getUserPointer());
        const Transform* t = info->proxy  ? info->proxy->transform
                             : info->body ? info->body->transform
                                          : nullptr;
        return t && (t == ignoreRoot || t->IsChildOf(ignoreRoot));
    }
};

// Gathers hits along the whole ray. m_closestHitFraction keeps its starting value, and returning
// it tells Bullet not to shorten the ray, so hits behind the first are still reported.
struct AllRay final : btCollisionWorld::RayResultCallback {
    struct One {
        const btCollisionObject* obj;
        float fraction;
        btVector3 normal;
        int child;
    };
    QueryArgs args;
    std::vector<One> found;
    explicit AllRay(const QueryArgs& a) : args(a) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return args.Need(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        m_collisionObject = r.m_collisionObject;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        // Resolve uses this index to find the collider inside a compound body; with -1 it falls
        // back to the body's first part.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        found.push_back(One{r.m_collisionObject, r.m_hitFraction, n, child});
        return m_closestHitFraction;  // keep going
    }
};

// Keeps the nearest hit of a sweep. A refused hit returns the unchanged fraction and so does not
// shorten the sweep; of two hits at the same fraction the first one stays.
struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    QueryArgs args;
    const btCollisionObject* hitObject = nullptr;
    btVector3 normal, point;
    int child = -1;
    // Counts the objects that pass the filter, and is mutable because needsCollision is const.
    // SphereCast adds it to the world's total once, after the sweep, rather than touching the
    // atomic for each object.
    mutable long shapeTests = 0;
    explicit ClosestSweep(const QueryArgs& a) : args(a) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!args.Need(proxy)) return false;
        ++shapeTests;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        // Shapes the sphere starts inside are not hits (they report a zero fraction).
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hitObject = r.m_hitCollisionObject;
        normal = normalInWorld ? r.m_hitNormalLocal
                               : hitObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

// Collects the colliders that touch the query sphere, each one once however many contact points it
// yields.
struct OverlapCollect final : btCollisionWorld::ContactResultCallback {
    QueryArgs args;
    const PhysicsWorld::Impl* impl;
    std::vector<Collider*>* out;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return args.Need(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // A positive distance is a gap: the shapes are near each other but do not touch.
        if (cp.getDistance() > 0) return 0;
        // The sphere may be on either side of the contact. The filter has refused world objects
        // without a user pointer, so a null pointer marks the sphere, and the other side's index
        // is the one to resolve.
        const bool firstIsQuery = w0->getCollisionObject()->getUserPointer() == nullptr;
        const btCollisionObject* obj =
            firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
        Proxy* p = impl->Resolve(obj, firstIsQuery ? i1 : i0);
        if (p && p->collider && std::find(out->begin(), out->end(), p->collider) == out->end())
            out->push_back(p->collider);
        return 0;
    }
};

// Closest ray hit through Bullet's broadphase, with exact slab and sphere tests for boxes and
// spheres (most of a level) and Bullet's own per-shape test for everything else. Bullet's general
// path casts a convex shape with GJK even for a box, several times slower.
struct FastRay final : btBroadphaseRayCallback {
    QueryArgs args;
    btVector3 from, to, dir;
    float length;
    float best = 1;  // fraction
    const btCollisionObject* hitObject = nullptr;
    btVector3 normal{0, 1, 0};
    int child = -1;
    // The two points must differ, because the direction is divided by their distance; Raycast
    // ensures this with a unit direction and a positive length. As dir has length 1, the box and
    // sphere tests work in distances along the ray and divide by length to get a fraction.
    FastRay(const QueryArgs& a, const btVector3& f, const btVector3& t) : args(a), from(f), to(t) {
        btVector3 d = t - f;
        length = d.length();
        dir = d / length;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = length;
    }
    // The first hit is taken whatever its fraction, so one at exactly 1, the very end of the ray,
    // still counts although best starts at 1. Later hits must be strictly nearer.
    void Offer(float fraction, const btVector3& n, const btCollisionObject* obj, int c) {
        if (!hitObject || fraction < best) {
            best = fraction;
            normal = n;
            hitObject = obj;
            child = c;
        }
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Accepts is enough here, since Raycast sets no hierarchy to ignore. Proxies do not arrive
        // sorted by distance, so the walk goes on after a hit.
        if (!args.impl->Accepts(obj, args.mask, args.triggers, args.ignore)) return true;
        const btCollisionShape* shape = obj->getCollisionShape();
        const btTransform& tr = obj->getWorldTransform();
        const int type = shape->getShapeType();
        if (type == BOX_SHAPE_PROXYTYPE) {
            const btVector3 he = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            // Moves the ray into the box's space, where the faces are square to the axes. The
            // transpose undoes the rotation and keeps the length, so distances stay in world
            // units.
            const btVector3 o = tr.invXform(from);
            const btVector3 d = tr.getBasis().transpose() * dir;
            float tmin = 0, tmax = length;
            int axis = -1;
            float sign = 0;
            // Narrows the stretch of ray between each pair of faces; an empty stretch is a miss.
            // With half extents 1 at the origin and a ray of length 10 going down from (0, 5, 0),
            // y gives t0 = 6 and t1 = 4. They are swapped, so tmin is 4, the fraction 0.4, and
            // sign 1 makes the normal (0, 1, 0).
            for (int i = 0; i < 3; ++i) {
                // A ray parallel to these two faces crosses neither, so it runs between them all
                // the way or misses the box. Dividing by such a small d[i] is avoided too.
                if (std::fabs(d[i]) < 1e-12f) {
                    if (o[i] < -he[i] || o[i] > he[i]) return true;
                    continue;
                }
                float inv = 1 / d[i];
                float t0 = (-he[i] - o[i]) * inv, t1 = (he[i] - o[i]) * inv;
                float s = -1;
                if (t0 > t1) {
                    std::swap(t0, t1);
                    s = 1;
                }
                if (t0 > tmin) {
                    tmin = t0;
                    axis = i;
                    sign = s;
                }
                tmax = std::min(tmax, t1);
                if (tmin > tmax) return true;
            }
            if (axis < 0) return true;  // starts inside: not a hit, like Bullet's own test
            btVector3 n(0, 0, 0);
            n[axis] = sign;
            Offer(tmin / length, tr.getBasis() * n, obj, -1);
            return true;
        }
        if (type == SPHERE_SHAPE_PROXYTYPE) {
            const float r = static_cast<const btSphereShape*>(shape)->getRadius();
            const btVector3 oc = from - tr.getOrigin();
            // Solves t*t + 2*b*t + c = 0 for the nearer crossing. A c of zero or less means the
            // ray starts inside or on the sphere, which is no hit. For radius 1 at the origin and
            // a ray down from (0, 5, 0), b is -5, c is 24 and disc is 1, so t is 4 and the normal
            // (0, 1, 0).
            const float b = oc.dot(dir), c = oc.dot(oc) - r * r;
            if (c <= 0) return true;
            const float disc = b * b - c;
            if (disc < 0) return true;
            const float t = -b - std::sqrt(disc);
            if (t < 0 || t > length) return true;
            Offer(t / length, (oc + dir * t) / r, obj, -1);
            return true;
        }
        // Any other shape: Bullet's exact per-shape test.
        struct One final : btCollisionWorld::RayResultCallback {
            btVector3 n;
            int c = -1;
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = r.m_collisionObject;
                n = inWorld
                        ? r.m_hitNormalLocal
                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                c = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
                return r.m_hitFraction;
            }
        } one;
        // Starting from the best fraction so far lets Bullet drop whatever lies farther away.
        one.m_closestHitFraction = best;
        btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
        btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(obj), shape, tr, one);
        if (one.hasHit()) Offer(one.m_closestHitFraction, one.n, obj, one.c);
        return true;
    }
};

// The comparisons are negated so that NaN fails them as well: a NaN distance is refused just like
// zero or a negative one. The direction need not have length 1, but must be longer than about 1e-6
// to be normalized.
bool BadDirection(const Vector3& d, float maxDistance) {
    return !(glm::dot(d, d) > 1e-12f) || !(maxDistance > 0) || glm::any(glm::isnan(d));
}

}  // namespace

// Finds the nearest hit and turns its fraction into world values: 0.4 of a length of 10 is a
// distance of 4. The record is written only on success, so after false the caller's hit is
// unchanged.
bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, int layerMask, QueryTriggerInteraction q,
                           const Collider* ignore) {
    if (BadDirection(direction, maxDistance)) return false;
    // Runs before ObjectOf and the walk, so that both read the world as the flush leaves it.
    m->FlushDirty();
    Vector3 dir = glm::normalize(direction);
    // An endless ray gets a finite end, since the end point and the distance are computed from
    // len.
    float len = std::isinf(maxDistance) ? 1e5f : maxDistance;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
    FastRay cb(QueryArgs{m.get(), uint32_t(layerMask), UseTriggers(q), m->ObjectOf(ignore)}, from,
               to);
    m->BroadphaseRay(from, to, cb, uint32_t(layerMask));
    if (!cb.hitObject) return false;
    Proxy* p = m->Resolve(cb.hitObject, cb.child);
    if (!p || !p->collider) return false;
    hit.distance = cb.best * len;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(FromBt(cb.normal));
    hit.collider = p->collider;
    return true;
}

int PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                             std::vector<RaycastHit>& hits, float maxDistance, int layerMask,
                             QueryTriggerInteraction q) {
    // Cleared before the checks, so a refused query leaves an empty list and not the previous
    // results.
    hits.clear();
    if (BadDirection(direction, maxDistance)) return 0;
    m->FlushDirty();
    Vector3 dir = glm::normalize(direction);
    float len = std::isinf(maxDistance) ? 1e5f : maxDistance;
    AllRay cb(QueryArgs{m.get(), uint32_t(layerMask), UseTriggers(q), nullptr});
    // Bullet reports a hit for each shape part it meets and nothing here removes repeats, so one
    // collider can appear more than once.
    m->world->rayTest(ToBt(origin), ToBt(origin + dir * len), cb);
    for (auto& f : cb.found) {
        Proxy* p = m->Resolve(f.obj, f.child);
        if (!p || !p->collider) continue;
        RaycastHit h;
        h.distance = f.fraction * len;
        h.point = origin + dir * h.distance;
        h.normal = glm::normalize(FromBt(f.normal));
        h.collider = p->collider;
        hits.push_back(h);
    }
    // Hits arrive in the order Bullet finds them. Those at equal distance have no fixed order
    // after this sort.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return int(hits.size());
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                              RaycastHit& hit, float maxDistance, int layerMask,
                              QueryTriggerInteraction q, const Collider* ignore,
                              const Transform* ignoreHierarchy) {
    // Counted before the checks, so refused calls are included. Relaxed order is enough for a
    // tally that no other data here depends on.
    m->sphereCasts.fetch_add(1, std::memory_order_relaxed);
    if (BadDirection(direction, maxDistance) || !(radius > 0)) return false;
    m->FlushDirty();
    Vector3 dir = glm::normalize(direction);
    float len = std::isinf(maxDistance) ? 1e5f : maxDistance;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * len));
    ClosestSweep cb(QueryArgs{m.get(), uint32_t(layerMask), UseTriggers(q), m->ObjectOf(ignore),
                              ignoreHierarchy});
    m->ConvexSweep(&sphere, from, to, cb, uint32_t(layerMask));
    m->sweepShapeTests.fetch_add(cb.shapeTests, std::memory_order_relaxed);
    if (!cb.hitObject) return false;
    Proxy* p = m->Resolve(cb.hitObject, cb.child);
    if (!p || !p->collider) return false;
    // This is how far the sphere's centre travels, not the distance to the contact point. A sphere
    // of radius 0.5 dropped from height 5 onto a floor at 0 gives 4.5, with the point at height 0.
    hit.distance = cb.m_closestHitFraction * len;
    hit.point = FromBt(cb.point);
    hit.normal = glm::normalize(FromBt(cb.normal));
    hit.collider = p->collider;
    return true;
}

// Fills out with the colliders touching the sphere, in the order Bullet reports them, and returns
// their number. A radius that is zero, negative or NaN gives an empty list.
int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                                int layerMask, QueryTriggerInteraction q) {
    out.clear();
    if (!(radius > 0)) return 0;
    m->FlushDirty();
    // The query sphere and its object belong to the world and are changed by each call, so two
    // overlap queries must not run on one world at the same time. SphereCast differs here: it
    // builds its sphere on the stack.
    m->querySphere.setUnscaledRadius(radius);
    m->queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollect cb;
    cb.args = QueryArgs{m.get(), uint32_t(layerMask), UseTriggers(q), nullptr};
    cb.impl = m.get();
    cb.out = &out;
    m->world->contactTest(&m->queryObject, cb);
    return int(out.size());
}

}  // namespace tf
