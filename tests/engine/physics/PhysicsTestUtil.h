// Small scene builders and a message recorder for the physics tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

namespace tf::test {

// Writes "enter:<other object>", "stay:...", "exit:...", "collide:..." into a shared list.
class PhysicsRecorder final : public Behaviour {
    TF_COMPONENT(PhysicsRecorder)
public:
    // Not owned: the list must outlive its use here, and while this is null messages are dropped.
    std::vector<std::string>* out = nullptr;
    // Goes in front of each entry, so several recorders can share one list.
    std::string prefix;
    void OnTriggerEnter(Collider& c) override { Add("enter:", c); }
    void OnTriggerStay(Collider& c) override { Add("stay:", c); }
    void OnTriggerExit(Collider& c) override { Add("exit:", c); }
    void OnCollisionEnter(const Collision& c) override {
        // Kept even when the collision has no collider, in which case nothing is added to the
        // list.
        last = c;
        if (c.collider) Add("collide:", *c.collider);
    }
    Collision last;

private:
    void Add(const char* what, Collider& c) {
        if (out) out->push_back(prefix + what + c.gameObject()->name);
    }
};

// size is the full extent, so size 1 at x = 3 spans 2.5 to 3.5. No rigidbody is added, and the
// layer is set before the collider exists.
inline BoxCollider* MakeBox(const std::string& name, const Vector3& pos, const Vector3& size,
                            bool trigger = false, int layer = 0) {
    GameObject* g = GameObject::Create(name);
    g->layer = layer;
    g->transform()->SetPosition(pos);
    auto* b = g->AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetIsTrigger(trigger);
    return b;
}

}  // namespace tf::test
