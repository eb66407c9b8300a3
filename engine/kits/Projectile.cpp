/*
 * Flies a projectile and ends it in an explosion. Start caches the body, gathers the first
 * candidates and launches; after that Fly is driven by FixedUpdate while there is a non-kinematic
 * body and by Update otherwise. Inside Fly a Seeker turns first and moves second, so the new
 * heading counts in the same step. Contact and old age both end in Explode, where m_exploded lets
 * only the first call through and also stops further flight.
 */
#include "engine/kits/Projectile.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/kits/ParticleEffects.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/EnumInfo.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void Projectile::Reflect(TypeInfo& t) {
    t.Field("projectileType", &Projectile::projectileType);
    t.Field("FollowSpecific", &Projectile::FollowSpecific);
    t.Field("SpecifitTarget", &Projectile::SpecifitTarget);
    t.Field("speed", &Projectile::speed);
    t.Field("initialForce", &Projectile::initialForce);
    t.Field("lifetime", &Projectile::lifetime);
    t.Field("seekRate", &Projectile::seekRate);
    t.Field("seekTag", &Projectile::seekTag);
    t.Field("targetListUpdateRate", &Projectile::targetListUpdateRate);
    t.Field("explosion", &Projectile::explosion);
    t.Field("explosionLifetime", &Projectile::explosionLifetime);
    t.Field("clusterBomb", &Projectile::clusterBomb);
    t.Field("clusterBombCount", &Projectile::clusterBombCount);
    t.Field("clusterSpread", &Projectile::clusterSpread);
}

bool Projectile::FliesByBody() const {
    const Rigidbody* rb = m_body.get();
    return rb && !rb->isKinematic();
}

void Projectile::Start() {
    m_body = GetComponent<Rigidbody>();
    CollectCandidates();
    // The initialForce share is a launch bonus: 20 plus 5 starts at 25 units per second, and a
    // body whose velocity Fly sets goes back to plain speed on its next step.
    if (Rigidbody* rb = m_body.get(); rb && !rb->isKinematic())
        rb->SetVelocity(transform()->forward() * (speed + initialForce));
}

void Projectile::FixedUpdate() {
    if (FliesByBody()) Fly(Time::deltaTime());
}

void Projectile::Update() {
    if (m_exploded) return;
    const float dt = Time::deltaTime();
    if (!FliesByBody()) Fly(dt);
    m_age += dt;
    if (m_age >= lifetime) Explode(transform()->position(), nullptr);
}

void Projectile::Fly(float dt) {
    if (m_exploded || dt <= 0) return;
    Transform* t = transform();
    if (projectileType == ProjectileType::Seeker) {
        m_scanTimer += dt;
        // A followed target that is gone is no target: fall back to the seek tag at once.
        if (FollowSpecific && !SpecifitTarget) {
            FollowSpecific = false;
            // A full timer makes the check below collect by tag in this same call.
            m_scanTimer = targetListUpdateRate;
        }
        if (m_scanTimer >= targetListUpdateRate) {
            m_scanTimer = 0;
            CollectCandidates();
        }
        // Chosen anew each step from the stored list, so the target can change between two
        // collections.
        m_target = ChooseTarget();
        if (const Transform* target = m_target.get()) {
            const Vector3 to = target->position() - t->position();
            // A target at the same spot gives no direction to turn to. At 180 degrees per second a
            // 0.02 s step turns at most 3.6 degrees.
            if (glm::dot(to, to) > 1e-8f)
                t->SetRotation(
                    math::RotateTowards(t->rotation(), math::LookRotation(to), seekRate * dt));
        }
    }
    Rigidbody* rb = m_body.get();
    if (rb && !rb->isKinematic()) {
        // A lobbed body (gravity on) keeps the flight its launch gave it, unless it seeks.
        if (!rb->useGravity() || projectileType == ProjectileType::Seeker)
            rb->SetVelocity(t->forward() * speed);
    } else {
        t->SetPosition(t->position() + t->forward() * (speed * dt));
    }
}

void Projectile::CollectCandidates() {
    m_candidates.clear();
    if (projectileType != ProjectileType::Seeker) return;
    if (FollowSpecific && SpecifitTarget) {
        m_candidates.push_back(SpecifitTarget);
        return;
    }
    if (seekTag.empty()) return;
    for (GameObject* g : GameObject::FindGameObjectsWithTag(seekTag))
        if (g != gameObject()) m_candidates.push_back(g->transform());
}

// Compares the cosine of the angle off the forward axis; distance plays no part. The start value
// of -2 lies below any cosine, so even a candidate straight behind (-1) is taken when it is the
// only one, and on a tie the earlier one stays.
Transform* Projectile::ChooseTarget() const {
    const Transform* t = transform();
    const Vector3 origin = t->position(), forward = t->forward();
    Transform* best = nullptr;
    float bestDot = -2;
    for (const Ref<Transform>& c : m_candidates) {
        Transform* ct = c.get();
        if (!ct || !ct->gameObject()->activeInHierarchy()) continue;
        Vector3 to = ct->position() - origin;
        const float len = glm::length(to);
        if (len < 1e-4f) continue;
        const float d = glm::dot(forward, to / len);
        if (d > bestDot) {
            bestDot = d;
            best = ct;
        }
    }
    return best;
}

void Projectile::OnCollisionEnter(const Collision& collision) {
    const Vector3 point =
        collision.contacts.empty() ? transform()->position() : collision.contacts.front().point;
    Explode(point, collision.transform());
}

void Projectile::Explode(const Vector3& point, Transform* hit) {
    if (m_exploded) return;
    m_exploded = true;
    const Quaternion rotation = transform()->rotation();
    SpawnEffect(explosion.get(), point, rotation, explosionLifetime > 0 ? explosionLifetime : -1,
                hit);
    if (projectileType == ProjectileType::ClusterBomb && clusterBomb) {
        for (int i = 0; i < clusterBombCount; ++i) {
            // Bomblets burst upwards and outwards from the blast.
            Vector3 dir = Random::insideUnitSphere();
            // The lifted y is at least 0.5, so the vector has a length to normalise and points up:
            // (1, 0, 0) becomes about (0.89, 0.45, 0), launched at 6 as (5.4, 2.7, 0).
            dir.y = std::abs(dir.y) + 0.5f;
            dir = glm::normalize(dir);
            GameObject* bomb =
                InstantiatePooled(clusterBomb.get(), point + dir * 0.5f, math::LookRotation(dir));
            // A failed copy costs just this bomblet; the loop goes on with the rest.
            if (!bomb) continue;
            if (!bomb->activeSelf()) bomb->SetActive(true);
            if (auto* rb = bomb->GetComponent<Rigidbody>(); rb && !rb->isKinematic())
                rb->SetVelocity(dir * clusterSpread);
        }
    }
    Destroy(gameObject());
}

}  // namespace tf
