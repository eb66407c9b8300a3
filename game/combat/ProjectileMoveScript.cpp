/*
 * Start draws the aim error and the speed once, and Update reuses both for every step of the
 * flight. When the sweep finds a hit, Update builds a collision record itself and passes it to
 * OnCollisionEnter, so a swept hit and one reported by physics end the same way. The collided flag
 * lets that ending run once, and the zero speed it sets keeps Update from moving the projectile
 * until its removal.
 */
#include "game/combat/ProjectileMoveScript.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/kits/ParticleEffects.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/TypeInfo.h"
#include "game/combat/DamageController.h"

namespace game {

void ProjectileMoveScript::Reflect(tf::TypeInfo& t) {
    t.Field("speed", &ProjectileMoveScript::speed);
    t.Field("accuracy", &ProjectileMoveScript::accuracy);
    t.Field("fireRate", &ProjectileMoveScript::fireRate);
    t.Field("useRandomSpeed", &ProjectileMoveScript::useRandomSpeed);
    t.Field("muzzleTemplate", &ProjectileMoveScript::muzzleTemplate);
    t.Field("hitTemplate", &ProjectileMoveScript::hitTemplate);
    t.Field("shotSFX", &ProjectileMoveScript::shotSFX);
    t.Field("hitSFX", &ProjectileMoveScript::hitSFX);
    t.Field("trails", &ProjectileMoveScript::trails);
}

namespace {

// -v on tails, v on heads, v drawn from [-bound, bound].
float DrawError(float bound) {
    const float v = tf::Random::Range(-bound, bound);
    return tf::Random::Range(0, 2) == 0 ? -v : v;
}

}  // namespace

void ProjectileMoveScript::Start() {
    m_sphere = GetComponent<tf::SphereCollider>();
    // The percentage turns into a bound on each error component: 90 becomes 1 - 90 / 100 = 0.1, so
    // y and z are each drawn from [-0.1, 0.1] while x stays 0.
    if (accuracy != 100) {
        accuracy = 1 - accuracy / 100;
        offset = tf::Vector3(0, DrawError(accuracy), 0);
        offset = tf::Vector3(0, offset.y, DrawError(accuracy));
    }
    if (useRandomSpeed) speed = tf::Random::Range(speed, speed + 10);
    const tf::Transform* t = transform();
    if (muzzleTemplate) {
        tf::GameObject* muzzle =
            tf::SpawnEffect(muzzleTemplate.get(), t->position(), tf::Quaternion(1, 0, 0, 0), 0);
        if (muzzle) {
            // The flash faces the real line of flight, error included. A zero vector has no
            // direction to look along, so the flash then keeps its spawn rotation.
            const tf::Vector3 dir = t->forward() + offset;
            if (glm::dot(dir, dir) > 0)
                muzzle->transform()->SetRotation(tf::math::LookRotation(dir));
            tf::Destroy(muzzle, tf::EffectDuration(*muzzle));
        }
    }
    if (shotSFX)
        if (auto* source = GetComponent<tf::AudioSource>()) source->PlayOneShot(shotSFX.shared());
}

void ProjectileMoveScript::Update() {
    if (speed == 0) return;
    tf::Transform* t = transform();
    // The sum is not normalised, so the error lengthens the step a little: forward (1, 0, 0),
    // offset (0, 0.1, 0.1), speed 20 and a 0.02 s frame give (0.4, 0.04, 0.04), about 0.404 long.
    // SweepHits measures this same vector, so the sweep covers the whole step.
    const tf::Vector3 move = (t->forward() + offset) * (speed * tf::Time::deltaTime());
    tf::RaycastHit hit;
    if (!SweepHits(move, hit)) {
        t->SetPosition(t->position() + move);
        return;
    }
    // Up to the contact, and the contact is the collision: the physics step after this frame
    // might only find the shot past the wall, or never.
    t->SetPosition(t->position() + glm::normalize(move) * hit.distance);
    tf::Collision c;
    c.collider = hit.collider;
    c.thisCollider = m_sphere.get();
    // OnCollisionEnter takes the place and direction of the hit effect from this contact; without
    // it the effect would sit at the projectile's centre and point up.
    c.contacts.push_back({hit.point, hit.normal, 0, m_sphere.get(), hit.collider});
    OnCollisionEnter(c);
}

bool ProjectileMoveScript::SweepHits(const tf::Vector3& move, tf::RaycastHit& hit) const {
    const tf::SphereCollider* sphere = m_sphere.get();
    const float length = glm::length(move);
    // False here means a plain move without a sweep. A zero-length move, as in a frame with no
    // elapsed time, also stops here, so Update never normalises a zero vector.
    if (!sphere || !sphere->enabled() || length <= 0) return false;
    const tf::Transform* t = transform();
    // The largest axis scale sizes the swept sphere, and its sign is dropped for mirrored objects:
    // radius 0.1 at scale (1, -2, 1) sweeps with 0.2.
    const tf::Vector3 scale = t->lossyScale();
    const float radius =
        sphere->radius() * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    if (!tf::Physics::SphereCast(t->position(), radius, move, hit, length,
                                 tf::layers::kDefaultRaycastLayers,
                                 tf::QueryTriggerInteraction::Ignore, sphere))
        return false;
    const tf::GameObject* other = hit.gameObject();
    return other && other->tag != "Bullet";
}

void ProjectileMoveScript::OnCollisionEnter(const tf::Collision& collision) {
    tf::GameObject* other = collision.gameObject();
    // The sweep and the physics step can both report a hit before the projectile is gone; a second
    // pass would deal the damage and make the effect again.
    if (collided || !other || other->tag == "Bullet") return;
    collided = true;
    if (hitSFX)
        if (auto* source = GetComponent<tf::AudioSource>()) source->PlayOneShot(hitSFX.shared());
    for (const tf::Ref<tf::GameObject>& entry : trails) {
        tf::GameObject* trail = entry.get();
        if (!trail) continue;
        // The trail must leave the hierarchy before the projectile is destroyed, or it would
        // vanish with its parent.
        trail->transform()->SetParent(nullptr, true);
        if (auto* ps = trail->GetComponent<tf::ParticleSystem>()) {
            ps->Stop();
            // Particles already emitted need time to die out: a duration of 1 s and a lifetime of
            // 0.5 s keep the trail for 1.5 s.
            tf::Destroy(trail, ps->duration + ps->startLifetime);
        }
    }
    speed = 0;
    if (auto* rb = GetComponent<tf::Rigidbody>()) rb->SetIsKinematic(true);
    tf::Vector3 point = transform()->position(), normal = tf::math::kUp;
    if (!collision.contacts.empty()) {
        point = collision.contacts.front().point;
        normal = collision.contacts.front().normal;
    }
    if (tf::GameObject* hit = tf::SpawnEffect(hitTemplate.get(), point, tf::UpAlong(normal), 0))
        tf::Destroy(hit, tf::EffectDuration(*hit));
    if (auto* dealer = GetComponent<DamageController>())
        if (tf::Transform* struck = collision.transform()) dealer->ApplyDamage(struck);
    StartCoroutine(RemoveNextFrame());
}

tf::Routine ProjectileMoveScript::RemoveNextFrame() {
    co_await tf::WaitForSeconds{0};
    tf::Destroy(gameObject());
}

}  // namespace game
