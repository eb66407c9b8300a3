// A blast or other damaging area with a sphere trigger volume: every opponent that enters the
// sphere takes one heavy blow per entry. The area stays; what removes it is up to its scene.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/physics/SphereCollider.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class AreaDamage : public tf::Behaviour {
    TF_COMPONENT(AreaDamage)
public:
    static constexpr int kBlowDamage = 500;

    std::string OpponentTag = "Enemy";
    float DamageRadius = 50;  // given to the own sphere on the first frame unless one was set
    tf::Ref<tf::SphereCollider> destroyer;

    void Start() override;
    void OnTriggerEnter(tf::Collider& other) override;

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
