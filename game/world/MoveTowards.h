// Walks an extra toward a target, playing its "walk" clip, until something tagged "Enemy" enters
// its trigger volume; from then on it stands and plays "idle".
#pragma once

#include "engine/anim/Animation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace tf {
class Collider;
class TypeInfo;
}  // namespace tf

namespace game {

class MoveTowards : public tf::Behaviour {
    TF_COMPONENT(MoveTowards)
public:
    tf::Ref<tf::Transform> target;
    float speed = 1;    // units per second
    bool Trig = false;  // an enemy has touched it (for good)

    void Start() override;
    void Update() override;
    void OnTriggerEnter(tf::Collider& other) override;

    static void Reflect(tf::TypeInfo& t);

private:
    tf::Ref<tf::Animation> anim;
};

}  // namespace game
