/*
 * Each frame Update reads Trig and either walks or idles; OnTriggerEnter sets that flag and
 * nothing here clears it. Both the clip and the target are optional, and a missing one does not
 * stop the other.
 */
#include "game/world/MoveTowards.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void MoveTowards::Reflect(tf::TypeInfo& t) {
    t.Field("target", &MoveTowards::target);
    t.Field("speed", &MoveTowards::speed);
    t.Field("Trig", &MoveTowards::Trig);
}

void MoveTowards::Start() {
    anim = GetComponent<tf::Animation>();
}

// Standing on the target still counts as walking: only an enemy's touch stops the walk.
void MoveTowards::Update() {
    tf::Animation* a = anim.get();
    if (!Trig) {
        if (a) a->Play("walk");
        // The step is capped at speed times the frame time: at speed 2, a frame of 0.02 s moves it
        // at most 0.04 units.
        if (tf::Transform* to = target.get())
            transform()->SetPosition(tf::math::MoveTowards(transform()->position(), to->position(),
                                                           speed * tf::Time::deltaTime()));
    } else if (a) {
        a->Play("idle");
    }
}

void MoveTowards::OnTriggerEnter(tf::Collider& other) {
    if (other.CompareTag("Enemy")) Trig = true;
}

}  // namespace game
