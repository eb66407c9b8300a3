// A physics projectile: every physics step it faces along its velocity, flies forward at its
// speed (a seeking projectile is steered by its projectile component instead) and sweeps a
// sphere over the coming step. A hit places it just off the surface, makes the impact effect,
// lets its trails finish in place, hands its damage dealer the struck collider and removes it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/kits/Projectile.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class ETFXProjectileScript : public tf::Behaviour {
    TF_COMPONENT(ETFXProjectileScript)
public:
    tf::Ref<tf::GameObject> impactParticle;      // template made at a hit
    tf::Ref<tf::GameObject> projectileParticle;  // the visual; a copy under the projectile
    tf::Ref<tf::GameObject> muzzleParticle;      // optional flash; a short-lived copy
    float colliderRadius = 1;                    // sweep radius without an own sphere collider
    float collideOffset = 0.15f;                 // distance kept from the surface at a hit
    bool useRandomSpeed = false;  // speed drawn from [speed, speed + 10] on the first frame
    float speed = 25;

    void Start() override;
    void FixedUpdate() override;

    bool hasHit() const { return m_hit; }

    static void Reflect(tf::TypeInfo& t);

private:
    // Looked up on the first frame: the sweep runs every physics step.
    tf::Ref<tf::Rigidbody> m_body;
    tf::Ref<tf::Projectile> m_flight;
    tf::Ref<tf::SphereCollider> m_ownSphere;
    tf::Ref<tf::Collider> m_ownCollider;
    bool m_hit = false;
};

}  // namespace game
