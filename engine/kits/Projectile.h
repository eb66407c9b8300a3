// The effects layer's projectile: flies straight (Standard), steers toward a target (Seeker) or
// flies straight and bursts into bomblets (ClusterBomb). On its first contact, or when its
// lifetime is over, it creates its explosion (attached to what it hit), a cluster bomb also
// releases copies of its bomblet template, and the projectile removes itself.
//
// With a non-kinematic rigid body on its object it flies by velocity (set every physics step,
// unless the body uses gravity, which then carries it after the launch); without one it moves
// its transform every frame. A Seeker's candidates are `SpecifitTarget` alone while
// `FollowSpecific` is set and that target lives; otherwise every active object tagged `seekTag`.
// The candidates are collected again every `targetListUpdateRate` seconds; the one lying most
// nearly ahead is steered to. A Seeker without any candidate flies straight on.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace tf {

class TypeInfo;

enum class ProjectileType { Standard = 0, Seeker = 1, ClusterBomb = 2 };

class Projectile : public Behaviour {
    TF_COMPONENT(Projectile)
public:
    ProjectileType projectileType = ProjectileType::Standard;
    bool FollowSpecific = false;        // a Seeker steers to SpecifitTarget alone while it lives
    Ref<Transform> SpecifitTarget;      // the target a shot was locked on
    float speed = 20;                   // units per second along the forward axis
    float initialForce = 0;             // extra launch speed along forward (bodies only)
    float lifetime = 5;                 // game seconds before it explodes by itself
    float seekRate = 180;               // degrees per second a Seeker turns
    std::string seekTag = "Enemy";      // candidates once no specific target is followed
    float targetListUpdateRate = 0.5f;  // seconds between collections of the candidates
    Ref<GameObject> explosion;          // template created where it ends
    float explosionLifetime = 0;        // 0: as long as its particles last
    Ref<GameObject> clusterBomb;        // template of a ClusterBomb's bomblets
    int clusterBombCount = 0;
    float clusterSpread = 6;  // launch speed of the bomblets, units per second

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;

    // Ends the projectile at `point`: explosion (under `hit` when given), bomblets, removal.
    // Once only.
    void Explode(const Vector3& point, Transform* hit);

    // The candidate steered to in the last step, or null.
    Transform* currentTarget() const { return m_target.get(); }
    bool exploded() const { return m_exploded; }

    static void Reflect(TypeInfo& t);

private:
    bool FliesByBody() const;
    void Fly(float dt);
    void CollectCandidates();
    Transform* ChooseTarget() const;

    Ref<Rigidbody> m_body;
    std::vector<Ref<Transform>> m_candidates;
    Ref<Transform> m_target;
    float m_age = 0;
    float m_scanTimer = 0;
    bool m_exploded = false;
};

}  // namespace tf
