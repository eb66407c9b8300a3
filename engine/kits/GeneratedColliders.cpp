/*
 * Adds a box collider and then sets its size and center; counting gathers the matching components
 * into a list and returns its length.
 */
#include "engine/kits/GeneratedColliders.h"

#include "engine/physics/BoxCollider.h"

namespace tf::gen {

void AddBoxCollider(GameObject* g, const Vector3& size, const Vector3& center) {
    auto* c = g->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetCenter(center);
}

int CountBoxColliders(const GameObject& root) {
    return int(root.GetComponentsInChildren<BoxCollider>(true).size());
}

}  // namespace tf::gen
