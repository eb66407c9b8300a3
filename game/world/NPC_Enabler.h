// Shows and runs a bystander or enemy only while the player is near: a sphere trigger of
// `HideRadius` wakes the bystander's controller and renderers when an object whose root carries
// `DetectTag` is inside, and hides and stops them when it leaves. Anything else that touches the
// sphere is ignored by it from then on.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/physics/SphereCollider.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class AIController;

class NPC_Enabler : public tf::Behaviour {
    TF_COMPONENT(NPC_Enabler)
public:
    tf::Ref<AIController> AI;          // the bystander's controller; its object holds the renderers
    std::string DetectTag = "Player";  // root tag of the objects that wake the bystander
    float HideRadius = 75;             // radius given to the sphere

    void Start() override;
    void OnTriggerEnter(tf::Collider& other) override;
    void OnTriggerStay(tf::Collider& other) override;
    void OnTriggerExit(tf::Collider& other) override;

    static void Reflect(tf::TypeInfo& t);

private:
    void Inside(tf::Collider& other);
    bool Detects(const tf::Collider& other) const;
    // true shows and runs the bystander, false hides and stops it.
    void HideNPC(bool hide);

    tf::Ref<tf::SphereCollider> myCollider;
};

}  // namespace game
