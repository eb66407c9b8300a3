/*
 * Mirrors attached colliders and rigid bodies into a Bullet world and carries the result of each
 * fixed step back to the scene. Components take a slot and are marked dirty when they change;
 * FlushDirty later rebuilds dirty proxies first and then the bodies that compound them, while
 * SyncMoved picks up moved transforms and changed scales or layers. A step flushes, syncs, applies
 * gathered forces, runs Bullet, writes poses and velocities back, and then collects pairs and
 * dispatches. A symmetric layer matrix and a set of ignored collider pairs sit beside this, and
 * changing either makes the broadphase drop or reconsider the overlaps concerned.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace tf {

using namespace phys;

namespace phys {

// Decides at the broadphase which pairs Bullet examines at all, so pairs that can never produce
// a contact or a message (static with static, layers that ignore each other) cost nothing.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld::Impl& impl) : m_impl(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // The user pointer is the ObjInfo stored inside a Proxy or Body, set by BuildProxy and
        // BuildBody. Anything else put into this world must leave it null or point it at an
        // ObjInfo.
        auto* a = static_cast<const ObjInfo*>(o0->getUserPointer());
        auto* b = static_cast<const ObjInfo*>(o1->getUserPointer());
        if (!a || !b) return false;  // query objects
        return m_impl.Allowed(*a, *b);
    }

private:
    const PhysicsWorld::Impl& m_impl;
};

}  // namespace phys

namespace {
// By value: std::minmax of two temporaries would hand back dangling references.
std::pair<uint64_t, uint64_t> IgnoreKey(const Collider& a, const Collider& b) {
    // The smaller id goes first so that both argument orders give one key: ids 9 and 4 yield (4,
    // 9) either way round.
    uint64_t x = a.GetInstanceID(), y = b.GetInstanceID();
    return x < y ? std::pair(x, y) : std::pair(y, x);
}
}  // namespace

// Bullet keeps plain pointers to the configuration, dispatcher, broadphase, solver and filter
// without owning them, so the members here must outlive the world that uses them.
PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    // Pairs of moved boxes are searched once per step, tree against tree, instead of once per box
    // at every box update (a moved object's box is updated both when it is moved and in the step).
    broadphase->m_deferedcollide = true;
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
    world->setGravity(btVector3(0, -9.81f, 0));
    // Moved static colliders refresh their own boxes; only active objects need it every step.
    world->setForceUpdateAllAabbs(false);
    filter = std::make_unique<PairFilter>(*this);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    // All 32 bits set means each layer collides with each other one until IgnoreLayerCollision
    // clears bits.
    for (auto& m : layerMask) m = 0xFFFFFFFFu;
    for (auto& t : staticPlacedAt) t = -1000;
    queryObject.setCollisionShape(&querySphere);
}

// Objects leave the world while they still exist, because Bullet holds plain pointers to them.
// Proxies that are body parts have no object of their own and go with their body.
PhysicsWorld::Impl::~Impl() {
    for (auto& b : bodies)
        if (b && b->inWorld) world->removeRigidBody(b->body.get());
    for (auto& p : proxies)
        if (p && p->inWorld && p->object) world->removeCollisionObject(p->object.get());
}

PhysicsWorld::PhysicsWorld() : m(std::make_unique<Impl>(*this)) {}

// Runs before the Impl is freed, so the slots can still be walked. A slot of -1 marks a component
// as unattached, which lets another world attach it later.
PhysicsWorld::~PhysicsWorld() {
    // Components outlive the system only if the world is torn down oddly; cut their links.
    for (auto& p : m->proxies)
        if (p && p->collider) {
            p->collider->m_physics = nullptr;
            p->collider->m_slot = -1;
        }
    for (auto& b : m->bodies)
        if (b && b->rb) {
            b->rb->m_physics = nullptr;
            b->rb->m_slot = -1;
        }
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (auto* p = world.GetSystem<PhysicsWorld>()) return *p;
    return world.AddSystem<PhysicsWorld>();
}

// --- settings -------------------------------------------------------------------------------

Vector3 PhysicsWorld::gravity() const {
    return FromBt(m->world->getGravity());
}

// Bullet hands new world gravity only to bodies that are awake and accept it, so the loop sets it
// on each one directly. Bodies with useGravity off keep the zero gravity given by BuildBody.
void PhysicsWorld::SetGravity(const Vector3& g) {
    m->world->setGravity(ToBt(g));
    for (auto& b : m->bodies)
        if (b && b->body && b->rb && b->rb->useGravity()) b->body->setGravity(ToBt(g));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    // The layer is used both as an array index and as a shift count, and shifting a 32-bit value
    // by 32 or more is undefined.
    if (a < 0 || a >= layers::kCount || b < 0 || b >= layers::kCount) {
        Log::Error("IgnoreLayerCollision: layer out of range (", a, ", ", b, ")");
        return;
    }
    // Both halves of the matrix are written to keep it symmetric: ignoring layers 2 and 5 clears
    // bit 5 in mask 2 and bit 2 in mask 5.
    auto set = [&](int x, int y) {
        if (ignore)
            m->layerMask[x] &= ~(1u << y);
        else
            m->layerMask[x] |= 1u << y;
    };
    set(a, b);
    set(b, a);
    // The broadphase filtered pairs under the old matrix and only looks again at new overlaps:
    // re-insert everything on those layers. Rare (set-up time), so a full pass is fine.
    for (auto& p : m->proxies)
        if (p && p->collider && (p->layer == a || p->layer == b)) MarkDirty(*p->collider);
    // Marking a body dirty marks its part colliders too. The rebuild waits for the next
    // FlushDirty, so the new matrix does not affect existing overlaps before then.
    for (auto& bd : m->bodies)
        if (bd && bd->rb && (bd->info.layer == a || bd->info.layer == b)) MarkDirty(*bd->rb);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= layers::kCount || b < 0 || b >= layers::kCount) return false;
    // A set bit means the layers collide, hence the test for zero.
    return (m->layerMask[a] & (1u << b)) == 0;
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
    return layer >= 0 && layer < layers::kCount ? m->layerMask[layer] : 0;
}

// Ignoring acts at once on the stored pair and on Bullet's cached overlap. Ending the ignore only
// marks the colliders dirty, so they can meet again after the next flush.
void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    auto key = IgnoreKey(a, b);
    if (!ignore) {
        // Re-inserted so the broadphase sees their overlap as new.
        if (m->ignoredPairs.erase(key)) {
            MarkDirty(a);
            MarkDirty(b);
        }
        return;
    }
    m->ignoredPairs.insert(key);
    // No exit message: the pair simply stops existing.
    uint64_t pk = PairKey(a.handleIndex(), b.handleIndex());
    auto& v = m->pairs;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const PairState& s) { return s.key == pk; }),
            v.end());
    auto* oa = const_cast<btCollisionObject*>(m->ObjectOf(&a));
    auto* ob = const_cast<btCollisionObject*>(m->ObjectOf(&b));
    // Only objects already in the broadphase can have a cached overlap to remove.
    if (oa && ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle())
        m->broadphase->getOverlappingPairCache()->removeOverlappingPair(
            oa->getBroadphaseHandle(), ob->getBroadphaseHandle(), m->dispatcher.get());
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
    return m->Ignored(a, b);
}

bool PhysicsWorld::Impl::Ignored(const Collider& a, const Collider& b) const {
    if (ignoredPairs.empty()) return false;
    return ignoredPairs.count(IgnoreKey(a, b)) > 0;
}

// Freed slots stay in the arrays with null owners, so live entries are counted by walking them. A
// kinematic rigid body is not counted, because BuildBody puts no Bullet body in the world for it.
PhysicsStats PhysicsWorld::stats() const {
    PhysicsStats s;
    for (auto& p : m->proxies) s.colliders += p && p->collider;
    for (auto& b : m->bodies) s.bodies += b && b->inWorld;
    for (auto& p : m->pairs) (p.trigger ? s.triggerPairs : s.contactPairs)++;
    s.steps = m->steps;
    s.sphereCasts = m->sphereCasts;
    s.sweepShapeTests = m->sweepShapeTests;
    return s;
}

// --- registration ---------------------------------------------------------------------------

void PhysicsWorld::Attach(Collider& c) {
    if (c.m_slot >= 0) return;
    int32_t slot;
    if (!m->freeProxies.empty()) {
        slot = m->freeProxies.back();
        m->freeProxies.pop_back();
    } else {
        slot = int32_t(m->proxies.size());
        // Proxies live behind unique_ptr so their addresses hold when the vector grows; the dirty
        // list, body part lists and Bullet user pointers all refer to them or into them.
        m->proxies.push_back(std::make_unique<Proxy>());
    }
    Proxy& p = *m->proxies[size_t(slot)];
    p.collider = &c;
    p.handle = c.handleIndex();
    // Every attachment takes a fresh number, so two colliders that use the same slot one after the
    // other can be told apart.
    p.serial = m->nextSerial++;
    p.slot = slot;
    p.dirty = true;
    p.transform = c.transform();
    c.m_physics = this;
    c.m_slot = slot;
    // No Bullet object exists yet; the next FlushDirty builds it, after any further changes made
    // in the meantime.
    m->dirtyProxies.push_back(&p);
}

void PhysicsWorld::Detach(Collider& c) {
    if (c.m_slot < 0 || c.m_physics != this) return;
    Proxy& p = *m->proxies[size_t(c.m_slot)];
    // The object must leave the world before the shape it points at is freed below.
    m->RemoveProxyObject(p);
    m->DropPairsOf(p.handle);
    p.collider = nullptr;
    p.transform = nullptr;
    p.dirty = false;
    // A Bullet mesh shape refers to its triangle data without owning it, so the shape goes before
    // the mesh.
    p.shape.reset();
    p.mesh.reset();
    auto& d = m->dirtyProxies;
    // The slot may be reused before the next flush, and Attach always appends, so a leftover entry
    // would list the proxy twice.
    d.erase(std::remove(d.begin(), d.end(), &p), d.end());
    m->freeProxies.push_back(p.slot);
    c.m_slot = -1;
    c.m_physics = nullptr;
}

void PhysicsWorld::MarkDirty(Collider& c) {
    if (c.m_slot < 0) return;
    Proxy& p = *m->proxies[size_t(c.m_slot)];
    // The flag keeps the list free of duplicates: three property changes between two flushes cost
    // one rebuild.
    if (!p.dirty) {
        p.dirty = true;
        m->dirtyProxies.push_back(&p);
    }
}

// Uses the same slot scheme as Attach. The Bullet body appears only at the next flush, once
// BuildProxy has joined the colliders to it as parts.
void PhysicsWorld::AttachBody(Rigidbody& rb) {
    if (rb.m_slot >= 0) return;
    int32_t slot;
    if (!m->freeBodies.empty()) {
        slot = m->freeBodies.back();
        m->freeBodies.pop_back();
    } else {
        slot = int32_t(m->bodies.size());
        m->bodies.push_back(std::make_unique<Body>());
    }
    Body& b = *m->bodies[size_t(slot)];
    b.rb = &rb;
    b.slot = slot;
    b.transform = rb.transform();
    b.dirty = true;
    rb.m_physics = this;
    rb.m_slot = slot;
    m->dirtyBodies.push_back(&b);
    // Colliders below the body change from static to moving.
    for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>(false)) MarkDirty(*c);
}

void PhysicsWorld::DetachBody(Rigidbody& rb) {
    if (rb.m_slot < 0 || rb.m_physics != this) return;
    Body& b = *m->bodies[size_t(rb.m_slot)];
    // Copied because RemoveBodyObject empties the list, and the former parts still have to be
    // unlinked below.
    std::vector<Proxy*> parts = b.parts;
    m->RemoveBodyObject(b);
    b.rb = nullptr;
    b.transform = nullptr;
    b.dirty = false;
    auto& d = m->dirtyBodies;
    d.erase(std::remove(d.begin(), d.end(), &b), d.end());
    m->freeBodies.push_back(b.slot);
    rb.m_slot = -1;
    rb.m_physics = nullptr;
    for (Proxy* p : parts) {
        // Must be cleared before the proxy is rebuilt; otherwise RemoveProxyObject would mark this
        // freed body slot dirty and queue it.
        p->body = nullptr;
        if (p->collider) MarkDirty(*p->collider);
    }
    // Trigger, mesh and kinematic colliders are not in the parts list, so the hierarchy is
    // searched as well. Those already marked are skipped by MarkDirty.
    if (GameObject* go = rb.gameObject())
        for (Collider* c : go->GetComponentsInChildren<Collider>(false)) MarkDirty(*c);
}

void PhysicsWorld::MarkDirty(Rigidbody& rb) {
    if (rb.m_slot < 0) return;
    Body& b = *m->bodies[size_t(rb.m_slot)];
    if (!b.dirty) {
        b.dirty = true;
        m->dirtyBodies.push_back(&b);
    }
    // The parts list reaches colliders that joined the body earlier, even if they have since moved
    // elsewhere in the hierarchy; the search after it reaches those that are not parts.
    for (Proxy* p : b.parts)
        if (p->collider) MarkDirty(*p->collider);
    for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>(false)) MarkDirty(*c);
}

void PhysicsWorld::OnObjectDestroyed(World&, GameObject& go) {
    // Components leave in OnDisable; this catches ones that were never enabled and drops the
    // ignore entries of the object's colliders.
    for (auto& comp : go.components()) {
        if (auto* c = dynamic_cast<Collider*>(comp.get())) {
            if (c->m_slot >= 0 && c->m_physics == this) Detach(*c);
            if (!m->ignoredPairs.empty()) {
                uint64_t id = c->GetInstanceID();
                // No increment in the loop header: erase returns the following entry, so both
                // branches advance.
                for (auto it = m->ignoredPairs.begin(); it != m->ignoredPairs.end();)
                    it = (it->first == id || it->second == id) ? m->ignoredPairs.erase(it)
                                                               : std::next(it);
            }
        } else if (auto* rb = dynamic_cast<Rigidbody*>(comp.get())) {
            if (rb->m_slot >= 0 && rb->m_physics == this) DetachBody(*rb);
        }
    }
}

// A key packs one collider handle into its upper 32 bits and another into its lower 32, so the
// pair of 3 and 7 is dropped whether 3 or 7 is asked for. The states are erased without any
// message.
void PhysicsWorld::Impl::DropPairsOf(uint32_t handle) {
    auto& v = pairs;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const PairState& s) {
                               return uint32_t(s.key >> 32) == handle || uint32_t(s.key) == handle;
                           }),
            v.end());
}

// --- building Bullet objects ------------------------------------------------------------------

std::unique_ptr<btCollisionObject> PhysicsWorld::Impl::TakeObject() {
    if (objectPool.empty()) return std::make_unique<btCollisionObject>();
    auto o = std::move(objectPool.back());
    objectPool.pop_back();
    return o;
}

// Expects an object already out of the world and wipes what its last proxy set, so TakeObject can
// hand it out again. Null is normal here, since body parts have no object.
void PhysicsWorld::Impl::ReturnObject(std::unique_ptr<btCollisionObject> o) {
    if (!o) return;
    o->setCollisionShape(nullptr);
    o->setUserPointer(nullptr);
    o->setCollisionFlags(0);
    // The plain setter refuses to leave DISABLE_DEACTIVATION, which moving objects carry, so the
    // state has to be forced.
    o->forceActivationState(ACTIVE_TAG);
    objectPool.push_back(std::move(o));
}

void PhysicsWorld::Impl::RemoveProxyObject(Proxy& p) {
    if (p.inWorld && p.object) {
        world->removeCollisionObject(p.object.get());
        // Balances the increment in BuildProxy. It relies on the old kind and layer still being
        // stored in the proxy.
        if (p.kind != ProxyKind::Static) --movingOnLayer[p.layer];
    }
    p.inWorld = false;
    ReturnObject(std::move(p.object));
    // A part has its shape inside the body's compound, so the body is queued to be compounded
    // again without it.
    if (p.body) {
        auto& parts = p.body->parts;
        parts.erase(std::remove(parts.begin(), parts.end(), &p), parts.end());
        if (!p.body->dirty) {
            p.body->dirty = true;
            dirtyBodies.push_back(p.body);
        }
        p.body = nullptr;
    }
    p.childIndex = -1;
}

// Frees the body before the compound it points at. The former parts keep their body pointers; the
// caller has to clear those.
void PhysicsWorld::Impl::RemoveBodyObject(Body& b) {
    if (b.inWorld) {
        world->removeRigidBody(b.body.get());
        --movingOnLayer[b.info.layer];
    }
    b.inWorld = false;
    b.body.reset();
    b.compound.reset();
    b.parts.clear();
}

namespace {

// Taken per component, so a mirrored object with scale (-2, 1, 1) gets (2, 1, 1) and no negative
// extents.
Vector3 AbsScale(const Transform* t) {
    return glm::abs(t->lossyScale());
}

// The collider's shape with the object's scale baked in.
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const Vector3& s,
                                            std::unique_ptr<btTriangleMesh>& meshOut) {
    switch (c.kind()) {
        case ColliderKind::Box: {
            // Bullet wants half extents: size (1, 2, 1) at scale (2, 1, 1) gives (1, 1, 0.5). The
            // floor of 1e-4 keeps a flat box from having zero thickness.
            Vector3 he = static_cast<const BoxCollider&>(c).size() * s * 0.5f;
            return std::make_unique<btBoxShape>(ToBt(glm::max(he, Vector3(1e-4f))));
        }
        case ColliderKind::Sphere: {
            // A sphere cannot stretch, so the largest scale wins: radius 0.5 at scale (1, 3, 2)
            // becomes 1.5.
            float r = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
            return std::make_unique<btSphereShape>(std::max(r, 1e-4f));
        }
        case ColliderKind::Capsule: {
            float radius, height;
            int axis = 1;
            // A CharacterController reports the capsule kind as well but is not a CapsuleCollider,
            // so it must be recognised before the static cast below. Its axis is always Y.
            if (auto* cc = dynamic_cast<const CharacterController*>(&c)) {
                radius = cc->radius() * std::max(s.x, s.z);
                height = cc->height() * s.y;
            } else {
                auto& cap = static_cast<const CapsuleCollider&>(c);
                axis = cap.direction();
                // The radius takes the larger of the two scales across the axis, and the height
                // takes the scale along it.
                float across = axis == 0   ? std::max(s.y, s.z)
                               : axis == 1 ? std::max(s.x, s.z)
                                           : std::max(s.x, s.y);
                radius = cap.radius() * across;
                height = cap.height() * s[axis];
            }
            radius = std::max(radius, 1e-4f);
            // Bullet's capsule height excludes the round caps: height 2 with radius 0.5 leaves 1.
            // A height below the diameter leaves 0, which is a sphere.
            float cyl = std::max(height - 2 * radius, 0.0f);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cyl);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cyl);
            return std::make_unique<btCapsuleShape>(radius, cyl);
        }
        case ColliderKind::Mesh: {
            auto& mc = static_cast<const MeshCollider&>(c);
            const auto& mesh = mc.mesh();
            if (!mesh || mesh->indices.size() < 3) return nullptr;
            auto tm = std::make_unique<btTriangleMesh>(true, false);
            const auto& v = mesh->vertices;
            // Leftover indices that do not fill a triangle are ignored: 7 indices give two
            // triangles.
            for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
                uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], d = mesh->indices[i + 2];
                if (a >= v.size() || b >= v.size() || d >= v.size()) continue;
                tm->addTriangle(ToBt(v[a] * s), ToBt(v[b] * s), ToBt(v[d] * s));
            }
            if (tm->getNumTriangles() == 0) return nullptr;
            // The shape keeps only a pointer to the triangle data, so ownership passes out through
            // meshOut and the proxy holds both.
            auto shape = std::make_unique<btBvhTriangleMeshShape>(tm.get(), true);
            meshOut = std::move(tm);
            return shape;
        }
    }
    return nullptr;
}

const char* ObjectName(const Collider& c) {
    return c.gameObject() ? c.gameObject()->name.c_str() : "?";
}

}  // namespace

btTransform PhysicsWorld::Impl::ObjectTransform(const Proxy& p) const {
    const Transform* t = p.transform;
    if (p.kind == ProxyKind::Character) {
        // Characters stay upright whatever the object's rotation.
        return btTransform(btQuaternion::getIdentity(), ToBt(t->position()) + p.offset.getOrigin());
    }
    // The offset turns with the object: a center of (1, 0, 0) on an object at (5, 0, 0) turned 180
    // degrees about Y ends up at (4, 0, 0). It is already scaled.
    btTransform tr(ToBt(t->rotation()), ToBt(t->position()));
    return tr * p.offset;
}

// Rebuilds a proxy from the collider's current state. The old object is removed first, because
// that step reads the kind, layer and body that are replaced further down.
void PhysicsWorld::Impl::BuildProxy(Proxy& p) {
    Collider& c = *p.collider;
    RemoveProxyObject(p);
    p.shape.reset();
    p.mesh.reset();
    p.dirty = false;
    p.transform = c.transform();
    p.scale = AbsScale(p.transform);
    p.trigger = c.isTrigger();
    // Keeps the index within the 32-entry layer arrays; layer 33 would become 1.
    p.layer = c.gameObject()->layer & 31;
    // SyncMoved compares against this number, so only moves made after the rebuild count as moves.
    p.version = p.transform->version();

    Rigidbody* rb = c.attachedRigidbody();
    if (rb && rb->m_slot < 0) rb = nullptr;  // disabled or inactive body: collider is static
    auto* cc = dynamic_cast<CharacterController*>(&c);
    // The order of the tests matters. A character stays one even under a rigid body; a trigger or
    // mesh under a dynamic body becomes a separate kinematic object that follows it; without an
    // attached body the collider is static.
    if (cc)
        p.kind = ProxyKind::Character;
    else if (rb && !rb->isKinematic() && !p.trigger && c.kind() != ColliderKind::Mesh)
        p.kind = ProxyKind::BodyPart;
    else if (rb)
        p.kind = ProxyKind::Kinematic;
    else
        p.kind = ProxyKind::Static;
    if (rb && !rb->isKinematic() && c.kind() == ColliderKind::Mesh && !p.trigger)
        Log::Warning("MeshCollider on '", ObjectName(c),
                     "' cannot move with a dynamic rigid body; it stays kinematic");

    p.shape = MakeShape(c, p.scale, p.mesh);
    if (!p.shape) {
        Log::Warning("collider on '", ObjectName(c), "' has no usable shape (empty mesh)");
        // The proxy keeps its slot but has no object, so SyncMoved passes over it until something
        // marks it dirty again.
        return;
    }
    // A character's center is not scaled: (0, 1, 0) on an object of scale 2 stays at 1, where
    // another collider would get 2.
    Vector3 centerScaled = c.center() * (p.kind == ProxyKind::Character ? Vector3(1) : p.scale);
    p.offset = btTransform(btQuaternion::getIdentity(), ToBt(centerScaled));

    p.info = ObjInfo{};
    p.info.proxy = &p;
    p.info.layer = p.layer;
    p.info.trigger = p.trigger;
    p.info.moving = p.kind != ProxyKind::Static;
    // Colliders of one rigid body share its id as owner; a character overrides this with its own
    // object's id.
    p.info.ownerId = rb ? rb->GetInstanceID() : c.gameObject()->GetInstanceID();
    if (cc) p.info.ownerId = cc->gameObject()->GetInstanceID();

    if (p.kind == ProxyKind::BodyPart) {
        Body& b = *bodies[size_t(rb->m_slot)];
        p.body = &b;
        b.parts.push_back(&p);
        if (!b.dirty) {
            b.dirty = true;
            dirtyBodies.push_back(&b);
        }
        // A part gets no collision object: BuildBody puts its shape into the compound, and inWorld
        // stays false.
        return;
    }
    p.object = TakeObject();
    btCollisionObject& o = *p.object;
    o.setCollisionShape(p.shape.get());
    o.setUserPointer(&p.info);
    o.setWorldTransform(ObjectTransform(p));
    int flags = 0;
    // Bullet still finds contacts for such an object but does not push anything apart.
    if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (p.kind == ProxyKind::Static)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    else
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o.setCollisionFlags(flags);
    // Boxes are refreshed in the step only for active objects, so moving ones are kept awake and
    // static ones asleep.
    o.forceActivationState(p.kind == ProxyKind::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    // For box overlaps Bullet asks the PairFilter in place of comparing group and mask.
    int group = p.kind == ProxyKind::Static ? int(btBroadphaseProxy::StaticFilter)
                                            : int(btBroadphaseProxy::KinematicFilter);
    world->addCollisionObject(&o, group, int(btBroadphaseProxy::AllFilter));
    p.inWorld = true;
    if (p.kind == ProxyKind::Static)
        NoteStaticPlaced(p.layer);
    else
        ++movingOnLayer[p.layer];
}

void PhysicsWorld::Impl::BuildBody(Body& b) {
    b.dirty = false;
    Rigidbody& rb = *b.rb;
    std::vector<Proxy*> parts = b.parts;
    if (b.inWorld) {
        world->removeRigidBody(b.body.get());
        --movingOnLayer[b.info.layer];
    }
    b.inWorld = false;
    b.body.reset();
    b.compound.reset();
    // inWorld stays false on this path, so the sync and step loops skip the body.
    if (rb.isKinematic() || parts.empty()) return;  // its colliders are kinematic objects

    b.transform = rb.transform();
    b.version = b.transform->version();
    b.compound = std::make_unique<btCompoundShape>(true, int(parts.size()));
    const btTransform bodyTr(ToBt(b.transform->rotation()), ToBt(b.transform->position()));
    const btTransform inv = bodyTr.inverse();
    for (size_t i = 0; i < parts.size(); ++i) {
        Proxy& p = *parts[i];
        p.childIndex = int(i);
        // Children are stored relative to the body: with no rotation, a body at (10, 0, 0) and a
        // collider at (12, 0, 0) give a child at (2, 0, 0).
        b.compound->addChildShape(inv * ObjectTransform(p), p.shape.get());
    }
    // Bullet treats zero mass as a static object, so the mass is kept above it.
    float mass = std::max(rb.mass(), 1e-4f);
    btVector3 inertia(0, 0, 0);
    b.compound->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, b.compound.get(), inertia);
    b.body = std::make_unique<btRigidBody>(ci);
    b.body->setWorldTransform(bodyTr);
    b.body->setLinearVelocity(ToBt(rb.m_velocity));
    b.body->setAngularVelocity(ToBt(rb.m_angularVelocity));
    // Maps drag from zero upwards into Bullet's damping range below 1: drag 1 gives 0.5 and drag 3
    // gives 0.75.
    b.body->setDamping(rb.drag() / (1 + rb.drag()), rb.angularDrag() / (1 + rb.angularDrag()));
    if (rb.freezeRotation()) b.body->setAngularFactor(0);
    b.body->setActivationState(DISABLE_DEACTIVATION);
    b.info = ObjInfo{};
    b.info.body = &b;
    b.info.layer = rb.gameObject()->layer & 31;
    b.info.moving = true;
    b.info.dynamic = true;
    b.info.ownerId = rb.GetInstanceID();
    b.body->setUserPointer(&b.info);
    world->addRigidBody(b.body.get(), int(btBroadphaseProxy::DefaultFilter),
                        int(btBroadphaseProxy::AllFilter));
    // Has to follow addRigidBody, which gives the body the world's gravity. The flag stops later
    // world-wide changes from restoring it.
    if (!rb.useGravity()) {
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.body->setGravity(btVector3(0, 0, 0));
    }
    b.inWorld = true;
    ++movingOnLayer[b.info.layer];
}

void PhysicsWorld::Impl::FlushDirty() {
    // Only reads when nothing is pending, so prepared queries on several threads may call it.
    if (!HasDirty()) return;
    // Proxies first (they join bodies), then bodies (they compound their parts).
    for (size_t i = 0; i < dirtyProxies.size(); ++i) {
        Proxy* p = dirtyProxies[i];
        if (p->collider && p->dirty) BuildProxy(*p);
    }
    // BuildProxy may queue bodies but never proxies, so nothing new is lost by clearing here.
    dirtyProxies.clear();
    for (size_t i = 0; i < dirtyBodies.size(); ++i) {
        Body* b = dirtyBodies[i];
        if (b->rb && b->dirty) BuildBody(*b);
    }
    dirtyBodies.clear();
}

// The cheap path for a move with unchanged scale and layer: shape and object are kept. The box is
// updated at once, since the step does not refresh inactive objects.
void PhysicsWorld::Impl::PlaceProxy(Proxy& p) {
    p.object->setWorldTransform(ObjectTransform(p));
    p.version = p.transform->version();
    world->updateSingleAabb(p.object.get());
    if (p.kind == ProxyKind::Static) NoteStaticPlaced(p.layer);
}

void PhysicsWorld::Impl::SyncMoved(bool stepFollows) {
    for (auto& up : proxies) {
        Proxy& p = *up;
        // Body parts are not in the world themselves; they move with their compound.
        if (!p.collider || !p.inWorld) continue;
        if (p.transform->version() == p.version) {
            // Changing the layer need not touch the transform's version, so it is checked even
            // when nothing moved.
            if ((p.collider->gameObject()->layer & 31) != p.layer) BuildProxy(p);
            continue;
        }
        // Scale is baked into the shape, so a new scale needs a rebuild and not just a new
        // position.
        if (AbsScale(p.transform) != p.scale || (p.collider->gameObject()->layer & 31) != p.layer) {
            BuildProxy(p);
            continue;
        }
        PlaceProxy(p);
    }
    for (auto& ub : bodies) {
        Body& b = *ub;
        if (!b.rb || !b.inWorld) continue;
        Rigidbody& rb = *b.rb;
        // A differing version means something other than the step moved the object, because
        // OnFixedStep records the version after its own write. The body is teleported and keeps
        // its velocity.
        if (b.transform->version() != b.version) {
            b.body->setWorldTransform(
                btTransform(ToBt(b.transform->rotation()), ToBt(b.transform->position())));
            b.version = b.transform->version();
            // The step boxes every active body itself before it looks for pairs.
            if (!stepFollows || !b.body->isActive()) world->updateSingleAabb(b.body.get());
        }
        // Velocities are pushed only after being set from outside; otherwise Bullet's own values
        // stand.
        if (rb.m_velocityDirty) {
            b.body->setLinearVelocity(ToBt(rb.m_velocity));
            b.body->setAngularVelocity(ToBt(rb.m_angularVelocity));
            rb.m_velocityDirty = false;
        }
    }
}

// Applies pending rebuilds only. Transforms moved since the last sync are not picked up;
// SyncTransforms does both.
void PhysicsWorld::PrepareQueries() {
    m->FlushDirty();
}

void PhysicsWorld::SyncTransforms() {
    m->FlushDirty();
    m->SyncMoved();
}

// --- the step -------------------------------------------------------------------------------

void PhysicsWorld::OnFixedStep(World&, float dt) {
    // Rebuilds come first and record current versions, so the sync after them handles only what
    // remains.
    m->FlushDirty();
    m->SyncMoved(true);
    for (auto& ub : m->bodies) {
        Body& b = *ub;
        if (!b.rb || !b.inWorld) continue;
        if (b.rb->m_force != Vector3(0)) b.body->applyCentralForce(ToBt(b.rb->m_force));
        // Read before the step because contacts change the velocity during it.
        b.rb->m_stepStartVelocity = FromBt(b.body->getLinearVelocity());
        // A force lasts for one step and must be added again for the next.
        b.rb->m_force = Vector3(0);
    }
    // With zero substeps allowed, Bullet advances once by exactly dt and neither stores leftover
    // time nor interpolates.
    m->world->stepSimulation(dt, 0, dt);
    ++m->steps;
    for (auto& ub : m->bodies) {
        Body& b = *ub;
        if (!b.rb || !b.inWorld) continue;
        const btTransform& tr = b.body->getWorldTransform();
        b.transform->SetPositionAndRotation(FromBt(tr.getOrigin()), FromBt(tr.getRotation()));
        // Taken after the write above, or the next sync would mistake the simulated pose for an
        // outside move.
        b.version = b.transform->version();
        b.rb->m_velocity = FromBt(b.body->getLinearVelocity());
        b.rb->m_angularVelocity = FromBt(b.body->getAngularVelocity());
        // Triggers and kinematic parts under the body follow it at the next sync.
    }
    // Runs once all poses and velocities are written back, so handlers called from Dispatch see
    // the finished step.
    m->CollectPairs();
    m->Dispatch();
}

}  // namespace tf
