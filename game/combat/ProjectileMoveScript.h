// A moved projectile: every frame it moves along its forward direction plus a small aim error
// drawn once from its accuracy. The move is swept with its sphere collider, so that a long frame
// cannot carry it past a wall or deep into it; what the sweep meets first (not a trigger, not
// another projectile) is its collision. Its first collision with anything but another projectile
// plays the hit sound, lets its trails fade out in place, makes the hit effect at the contact,
// hands its damage dealer the struck object and removes the projectile on the next frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/AssetRef.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class ProjectileMoveScript : public tf::Behaviour {
    TF_COMPONENT(ProjectileMoveScript)
public:
    float speed = 0;     // units per second; 0: it does not move by itself
    float accuracy = 0;  // percent, 100: no aim error; the error bound after the first frame
    float fireRate = 0;  // kept for the scene data; the mover does not read it
    bool useRandomSpeed = false;  // speed drawn from [speed, speed + 10] on the first frame
    tf::Ref<tf::GameObject> muzzleTemplate;  // optional flash made on the first frame
    tf::Ref<tf::GameObject> hitTemplate;     // optional effect made at the collision
    tf::AssetRef<const tf::AudioClip> shotSFX, hitSFX;
    std::vector<tf::Ref<tf::GameObject>> trails;  // released at the hit

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const tf::Collision& collision) override;

    tf::Vector3 aimError() const { return offset; }
    bool hasCollided() const { return collided; }

    static void Reflect(tf::TypeInfo& t);

private:
    tf::Routine RemoveNextFrame();
    // The first collider the shot's sphere meets along `move`, other projectiles left out.
    bool SweepHits(const tf::Vector3& move, tf::RaycastHit& hit) const;

    tf::Vector3 offset{0, 0, 0};
    bool collided = false;
    tf::Ref<tf::SphereCollider> m_sphere;
};

}  // namespace game
