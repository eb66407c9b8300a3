/*
 * Sizes the trigger sphere from the enemy's DetectRange at the start, then filters its trigger
 * events through PlayerOf and passes only the player on. The receivers treat a leaving player
 * differently: AIController pursues until the distance is large enough, while EnemyShipAttack lets
 * go at once.
 */
#include "game/world/EnemyDetector.h"

#include "engine/physics/Physics.h"
#include "engine/scene/TypeInfo.h"
#include "game/world/AIController.h"
#include "game/world/EnemyShipAttack.h"

namespace game {

void EnemyDetector::Reflect(tf::TypeInfo& t) {
    t.Field("AI", &EnemyDetector::AI);
    t.Field("ESA", &EnemyDetector::ESA);
}

void EnemyDetector::Start() {
    myCollider = GetComponent<tf::SphereCollider>();
    tf::SphereCollider* sphere = myCollider.get();
    if (!sphere) return;
    if (const AIController* ai = AI.get()) sphere->SetRadius(ai->DetectRange);
    if (const EnemyShipAttack* esa = ESA.get()) sphere->SetRadius(esa->DetectRange);
}

// The player's hierarchy root when it is tagged, else the collider itself when it is tagged.
tf::Transform* EnemyDetector::PlayerOf(tf::Collider& other) const {
    // With a tagged root, every collider of the player yields the same transform.
    tf::Transform* root = other.transform()->root();
    if (root->tag() == "Player") return root;
    if (other.tag() == "Player") return other.transform();
    return nullptr;
}

void EnemyDetector::OnTriggerEnter(tf::Collider& other) {
    tf::Transform* player = PlayerOf(other);
    if (!player) {
        // The tag has to be in place before the first touch, since nothing here lifts the ignore
        // again.
        tf::Physics::IgnoreCollision(myCollider.get(), &other);
        return;
    }
    if (AIController* ai = AI.get(); ai && !ai->isEnemyDetected) ai->PassTransform(player);
    if (EnemyShipAttack* esa = ESA.get(); esa && !esa->isEnemyDetected) esa->PassTransform(player);
}

void EnemyDetector::OnTriggerExit(tf::Collider& other) {
    tf::Transform* player = PlayerOf(other);
    if (!player) {
        tf::Physics::IgnoreCollision(GetComponent<tf::Collider>(), &other);
        return;
    }
    if (AIController* ai = AI.get()) ai->ExitCollider(player);
    if (EnemyShipAttack* esa = ESA.get()) esa->ExitCollider(player);
}

}  // namespace game
