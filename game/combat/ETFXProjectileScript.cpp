/*
 * Drives a projectile through its rigidbody's velocity and finds hits by sweeping ahead of it.
 * Start swaps the effect templates for live copies and caches the components that FixedUpdate
 * reads; a step without a cached body does nothing. Within a step the order is turn, set the
 * velocity, sweep along that same velocity. The first hit raises m_hit, which stops every later
 * step, and the rest of that step winds the projectile up.
 */
#include "game/combat/ETFXProjectileScript.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/kits/ParticleEffects.h"
#include "engine/kits/Projectile.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/TypeInfo.h"
#include "game/combat/DamageController.h"

namespace game {

void ETFXProjectileScript::Reflect(tf::TypeInfo& t) {
    t.Field("impactParticle", &ETFXProjectileScript::impactParticle);
    t.Field("projectileParticle", &ETFXProjectileScript::projectileParticle);
    t.Field("muzzleParticle", &ETFXProjectileScript::muzzleParticle);
    t.Field("colliderRadius", &ETFXProjectileScript::colliderRadius);
    t.Field("collideOffset", &ETFXProjectileScript::collideOffset);
    t.Field("useRandomSpeed", &ETFXProjectileScript::useRandomSpeed);
    t.Field("speed", &ETFXProjectileScript::speed);
}

void ETFXProjectileScript::Start() {
    m_body = GetComponent<tf::Rigidbody>();
    m_flight = GetComponent<tf::Projectile>();
    m_ownSphere = GetComponent<tf::SphereCollider>();
    m_ownCollider = GetComponent<tf::Collider>();
    tf::Transform* t = transform();
    // The field held the template until now; from here on it holds the live copy, which the hit
    // code looks up again.
    projectileParticle =
        tf::SpawnEffect(projectileParticle.get(), t->position(), t->rotation(), 0, t);
    if (muzzleParticle)
        muzzleParticle = tf::SpawnEffect(muzzleParticle.get(), t->position(), t->rotation(), 1.5f);
    // The upper bound comes from the speed before the draw: 25 gives a value between 25 and 35.
    if (useRandomSpeed) speed = tf::Random::Range(speed, speed + 10);
}

void ETFXProjectileScript::FixedUpdate() {
    tf::Rigidbody* rb = m_body.get();
    if (m_hit || !rb) return;
    tf::Transform* t = transform();
    // A zero velocity has no direction to look along, so the present rotation stays and decides
    // the forward push below.
    if (const tf::Vector3 v = rb->velocity(); glm::dot(v, v) > 0)
        t->SetRotation(tf::math::LookRotation(v));
    const tf::Projectile* flight = m_flight.get();
    if (!flight || flight->projectileType != tf::ProjectileType::Seeker)
        rb->SetVelocity(t->forward() * speed);

    const tf::SphereCollider* own = m_ownSphere.get();
    const float radius = own ? own->radius() : colliderRadius;
    const tf::Vector3 velocity = rb->velocity();
    // The sweep covers exactly one step's travel: at speed 25 and a step of 0.02 s that is 0.5
    // units.
    const float distance = glm::length(velocity) * tf::Time::fixedDeltaTime();
    tf::RaycastHit hit;
    // The sphere starts inside the projectile's own collider, which can never be a hit: left
    // out up front, it costs no penetration test every step.
    if (distance <= 0 ||
        !tf::Physics::SphereCast(t->position(), radius, velocity, hit, distance,
                                 tf::layers::kDefaultRaycastLayers,
                                 tf::QueryTriggerInteraction::Collide, m_ownCollider.get()))
        return;

    // Whatever was struck ends the projectile; the damage dealer decides whether it is hurt.
    m_hit = true;
    t->SetPosition(hit.point + hit.normal * collideOffset);
    tf::GameObject* impact =
        tf::SpawnEffect(impactParticle.get(), t->position(), tf::UpAlong(hit.normal), 3.5f);
    (void)impact;
    const auto systems = gameObject()->GetComponentsInChildren<tf::ParticleSystem>();
    // Trails have to be released before the object is destroyed below, or they would vanish with
    // it. Only child objects with "Trail" in their name qualify.
    for (size_t i = 1; i < systems.size(); ++i) {
        tf::GameObject* g = systems[i]->gameObject();
        if (g != gameObject() && g->name.find("Trail") != std::string::npos && !g->beingDestroyed())
            tf::ReleaseTrail(*g, 2);
    }
    // The dealer destroys this object only after hurting a matching opponent, so the Destroy at
    // the end is still needed for walls and other tags.
    if (auto* dealer = GetComponent<DamageController>())
        if (tf::Transform* struck = hit.transform()) dealer->ApplyDamage(struck);
    if (tf::GameObject* visual = projectileParticle.get()) tf::Destroy(visual, 3);
    tf::Destroy(gameObject());
}

}  // namespace game
