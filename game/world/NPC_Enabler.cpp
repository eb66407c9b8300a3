/*
 * Enter and stay events share one path that wakes the bystander, and the exit event puts it to
 * sleep. The controller's enabled flag is the only record of which state it is in, so code that
 * switches the controller elsewhere also changes what the next event does.
 */
#include "game/world/NPC_Enabler.h"

#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/TypeInfo.h"
#include "game/world/AIController.h"

namespace game {

void NPC_Enabler::Reflect(tf::TypeInfo& t) {
    t.Field("AI", &NPC_Enabler::AI);
    t.Field("DetectTag", &NPC_Enabler::DetectTag);
    t.Field("HideRadius", &NPC_Enabler::HideRadius);
}

void NPC_Enabler::Start() {
    myCollider = GetComponent<tf::SphereCollider>();
    if (tf::SphereCollider* sphere = myCollider.get()) sphere->SetRadius(HideRadius);
}

// The tag is read from the root, so a collider on any child of the player counts.
bool NPC_Enabler::Detects(const tf::Collider& other) const {
    return other.transform()->root()->tag() == DetectTag;
}

void NPC_Enabler::OnTriggerEnter(tf::Collider& other) {
    Inside(other);
}
// Staying is handled too, so a controller switched off while the player is inside is woken again.
void NPC_Enabler::OnTriggerStay(tf::Collider& other) {
    Inside(other);
}

void NPC_Enabler::Inside(tf::Collider& other) {
    if (!Detects(other)) {
        tf::Physics::IgnoreCollision(myCollider.get(), &other);
        return;
    }
    // The enabled check keeps the stay events from walking through the renderers again once the
    // bystander is awake.
    if (const AIController* ai = AI.get(); ai && !ai->enabled()) HideNPC(true);
}

void NPC_Enabler::OnTriggerExit(tf::Collider& other) {
    if (!Detects(other)) {
        tf::Physics::IgnoreCollision(GetComponent<tf::Collider>(), &other);
        return;
    }
    if (const AIController* ai = AI.get(); ai && ai->enabled()) HideNPC(false);
}

// Renderers under an inactive object are left as they are.
void NPC_Enabler::HideNPC(bool hide) {
    AIController* ai = AI.get();
    if (!ai) return;
    ai->SetEnabled(hide);
    for (tf::MeshRenderer* r : ai->gameObject()->GetComponentsInChildren<tf::MeshRenderer>(false))
        r->SetEnabled(hide);
}

}  // namespace game
