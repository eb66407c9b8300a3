// Character controller motion: capsule sweeps through the Bullet world with sliding, step-up
// and slope rules. Runs when game code calls Move, not in the physics step.
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace tf {

using namespace phys;

namespace {

struct SweepHit {
    bool hit = false;
    float fraction = 1;
    Vector3 normal{0, 1, 0};
    Vector3 point{0, 0, 0};
};

// Closest solid hit of the capsule moving from -> to. Hits whose normal faces along the motion
// (touching surfaces we are leaving) are skipped, so a character can always move away.
struct CapsuleSweep final : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self;
    uint32_t mask;
    btVector3 motion;
    SweepHit best;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == self) return false;
        auto* info = static_cast<const ObjInfo*>(obj->getUserPointer());
        if (!info || info->trigger) return false;
        return (mask & (1u << info->layer)) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        // Grazing contacts (the floor under a walk) do not block either.
        if (n.normalized().dot(motion.normalized()) > -0.01f) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best.hit = true;
        best.fraction = r.m_hitFraction;
        best.normal = FromBt(n.normalized());
        best.point = FromBt(r.m_hitPointLocal);
        return r.m_hitFraction;
    }
};

struct MotionContext {
    const PhysicsWorld::Impl* impl;
    btDiscreteDynamicsWorld* world;
    const btConvexShape* shape;
    const btCollisionObject* self;
    uint32_t mask;
    float halfCylinder;  // half the straight part of the capsule
    float radius;
    float skin;
    float cosSlope;
    float stepOffset;

    SweepHit Sweep(const Vector3& from, const Vector3& delta) const {
        CapsuleSweep cb;
        cb.self = self;
        cb.mask = mask;
        cb.motion = ToBt(delta);
        btTransform a(btQuaternion::getIdentity(), ToBt(from));
        btTransform b(btQuaternion::getIdentity(), ToBt(from + delta));
        impl->ConvexSweep(shape, a, b, cb, mask);
        return cb.best;
    }

    // Moves as far as possible along delta, keeping `skin` from what it hits.
    SweepHit Advance(Vector3& pos, const Vector3& delta) const {
        float len = glm::length(delta);
        if (len < 1e-6f) return {};
        SweepHit h = Sweep(pos, delta);
        if (!h.hit) {
            pos += delta;
            return h;
        }
        float travel = std::max(0.0f, len * h.fraction - skin);
        pos += delta * (travel / len);
        return h;
    }

    uint32_t Classify(const SweepHit& h, const Vector3& pos) const {
        float bottom = pos.y - halfCylinder;
        float top = pos.y + halfCylinder;
        if (h.point.y <= bottom + 1e-3f && h.normal.y >= cosSlope) return kCollisionBelow;
        if (h.point.y >= top - 1e-3f && h.normal.y < 0) return kCollisionAbove;
        return kCollisionSides;
    }
};

}  // namespace

uint32_t PhysicsWorld::MoveCharacter(CharacterController& cc, const Vector3& delta) {
    if (cc.physicsSlot() < 0 || cc.m_physics != this) {
        Log::Warning("CharacterController.Move called on an inactive controller ('",
                     cc.gameObject() ? cc.gameObject()->name : std::string(), "')");
        return 0;
    }
    // Colliders made since the last step must be there to be hit.
    m->FlushDirty();
    Proxy& p = *m->proxies[size_t(cc.physicsSlot())];
    if (p.dirty) m->BuildProxy(p);
    if (!p.object) return 0;
    if (glm::any(glm::isnan(delta))) {
        Log::Warning("CharacterController.Move: NaN displacement ignored on '",
                     cc.gameObject()->name, "'");
        return 0;
    }
    CharacterMove move;
    if (!PlanCharacterMove(cc, delta, move)) return 0;
    ApplyCharacterMove(cc, move);
    return move.flags;
}

void PhysicsWorld::ApplyCharacterMove(CharacterController& cc, const CharacterMove& move) {
    if (cc.physicsSlot() < 0 || cc.m_physics != this) return;
    Proxy& p = *m->proxies[size_t(cc.physicsSlot())];
    cc.m_flags = move.flags;
    const float dt = World::Current().deltaTime();
    cc.m_velocity = dt > 0 ? move.displacement / dt : Vector3(0);
    cc.transform()->SetPosition(move.position);
    if (p.object && p.inWorld) m->PlaceProxy(p);
}

bool PhysicsWorld::PlanCharacterMove(const CharacterController& cc, const Vector3& delta,
                                     CharacterMove& out) const {
    out = CharacterMove{};
    if (cc.physicsSlot() < 0 || cc.m_physics != this || m->HasDirty()) return false;
    const Proxy& p = *m->proxies[size_t(cc.physicsSlot())];
    if (p.dirty || !p.object || glm::any(glm::isnan(delta))) return false;

    const auto* shape = static_cast<const btCapsuleShape*>(p.shape.get());
    MotionContext ctx;
    ctx.impl = m.get();
    ctx.world = m->world.get();
    ctx.shape = shape;
    ctx.self = p.object.get();
    ctx.mask = m->layerMask[p.layer];
    ctx.halfCylinder = shape->getHalfHeight();
    ctx.radius = shape->getRadius();
    ctx.skin = std::max(cc.skinWidth, 1e-4f);
    ctx.cosSlope = std::cos(math::kDeg2Rad * std::clamp(cc.slopeLimit, 0.0f, 90.0f));
    ctx.stepOffset = std::max(0.0f, cc.stepOffset);
    const Vector3 start = cc.transform()->position() + cc.center();
    Vector3 pos = start;
    uint32_t flags = 0;
    const bool wasGrounded = cc.isGrounded();

    if (glm::length(delta) >= cc.minMoveDistance) {
        Vector3 remaining = delta;
        for (int iter = 0; iter < 4; ++iter) {
            if (glm::dot(remaining, remaining) < 1e-12f) break;
            Vector3 before = pos;
            SweepHit h = ctx.Advance(pos, remaining);
            if (!h.hit) break;
            uint32_t kind = ctx.Classify(h, pos);
            Vector3 rest = remaining * (1.0f - h.fraction);
            if (kind == kCollisionSides && ctx.stepOffset > 0 &&
                (wasGrounded || flags & kCollisionBelow) &&
                h.point.y <= pos.y - ctx.halfCylinder - ctx.radius + ctx.stepOffset + 1e-3f) {
                // A ledge low enough to step onto: up, across, down; kept only if it lands.
                Vector3 horizontal(rest.x, 0, rest.z);
                Vector3 trial = pos;
                ctx.Advance(trial, Vector3(0, ctx.stepOffset, 0));
                float climbed = trial.y - pos.y;
                ctx.Advance(trial, horizontal);
                SweepHit down = ctx.Advance(trial, Vector3(0, -(climbed + ctx.skin * 2), 0));
                // Landing on the ledge's rounded edge counts: the next move reaches its top.
                const bool landed = down.hit && down.normal.y > 0.1f && trial.y >= pos.y - 1e-3f;
                const float across = glm::length(Vector3(trial.x - pos.x, 0, trial.z - pos.z));
                if (landed && across > 1e-4f) {
                    pos = trial;
                    flags |= kCollisionBelow;
                    remaining = Vector3(0, std::min(rest.y, 0.0f), 0);
                    continue;
                }
            }
            flags |= kind;
            Vector3 n = h.normal;
            if (kind == kCollisionSides) {
                // Steep surfaces act as walls: slide horizontally, never climb them.
                Vector3 nh(n.x, 0, n.z);
                if (glm::dot(nh, nh) > 1e-8f) n = glm::normalize(nh);
            }
            if (kind == kCollisionBelow) {
                // Walkable ground: keep the horizontal part and follow the surface vertically, so
                // ramps are walked up and down and gravity does not slide us downhill.
                rest.y = n.y > 1e-3f ? -(n.x * rest.x + n.z * rest.z) / n.y : 0.0f;
            } else {
                rest -= n * glm::dot(rest, n);
            }
            remaining = rest;
            if (glm::length(pos - before) < 1e-6f && glm::dot(rest, rest) < 1e-10f) break;
        }
    }

    out.position = pos - cc.center();
    out.displacement = pos - start;
    out.flags = flags;
    return true;
}

}  // namespace tf
