/*
 * Fires at the player for as long as a detector reports it inside the sphere. PassTransform stores
 * the player, Update then launches a random attack each time the previous cool-down has run out,
 * and LaunchAttack aims and creates the shots in the same call. isAttacking and c_time together
 * mark a running cool-down, during which TurnShooter tracks the player. ExitCollider ends the
 * detection at once, without a distance margin, and KillEnemy shuts detection off for good before
 * it reports the death.
 */
#include "game/world/EnemyShipAttack.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/TypeInfo.h"
#include "game/combat/HealthController.h"
#include "game/combat/ProjectileController.h"
#include "game/combat/TargetScript.h"
#include "game/level/GameManager.h"
#include "game/world/ExplodeAndDestroy.h"

namespace game {

void EnemyShipAttack::Reflect(tf::TypeInfo& t) {
    t.Field("Vehicle", &EnemyShipAttack::Vehicle);
    t.Field("DetectRange", &EnemyShipAttack::DetectRange);
    t.Field("isEnemyDetected", &EnemyShipAttack::isEnemyDetected);
    t.Field("leftCollider", &EnemyShipAttack::leftCollider);
    t.Field("Attacks", &EnemyShipAttack::Attacks);
    t.Field("Shooter", &EnemyShipAttack::Shooter);
    t.Field("TargetArrow", &EnemyShipAttack::TargetArrow);
    t.Field("RoboSounds", &EnemyShipAttack::RoboSounds);
    t.Method("KillEnemy", &EnemyShipAttack::KillEnemy);
}

void EnemyShipAttack::Start() {
    // An NPC's arrow keeps the state it has in the scene; KillEnemy switches the arrow off for
    // every kind.
    if (Vehicle != VehicleType::NPC)
        if (tf::GameObject* arrow = TargetArrow.get()) arrow->SetActive(true);
    AS = GetComponent<tf::AudioSource>();
}

void EnemyShipAttack::Update() {
    // Detection is not asked for here, so a cool-down that has begun runs out, with the gun still
    // turning, even after the player has left.
    if (c_time > 0 && isAttacking) {
        TurnShooter();
        c_time -= tf::Time::deltaTime();
        if (c_time <= 0) isAttacking = false;
    }
    // The cool-down may have ended a few lines up, so the next attack can start in the same frame.
    // The player's death is looked up afresh each time and not remembered.
    if (Player && isEnemyDetected && c_time <= 0 && !PlayerIsDead() && !isAttacking &&
        !Attacks.empty()) {
        isAttacking = true;
        LaunchAttack(tf::Random::Range(0, int(Attacks.size())));
    }
    // Needed for an attackDelay of 0: the countdown above requires c_time > 0, so it would never
    // clear isAttacking and the first attack would be the last.
    if (isAttacking && isEnemyDetected && c_time <= 0) isAttacking = false;
}

// A player without a health component counts as alive.
bool EnemyShipAttack::PlayerIsDead() const {
    const tf::Transform* p = Player.get();
    const auto* health = p ? p->GetComponent<HealthController>() : nullptr;
    return health && health->isDead;
}

// The gun looks at the player's body but keeps its own pitch and roll. Without a renderer on the
// player there is nothing to look at, and the gun keeps its aim.
void EnemyShipAttack::TurnShooter() {
    tf::Transform* p = Player.get();
    tf::GameObject* gun = Shooter.get();
    if (!p || !gun) return;
    const auto* body = p->gameObject()->GetComponentInChildren<tf::MeshRenderer>();
    if (!body) return;
    tf::Transform* g = gun->transform();
    const tf::Vector3 before = g->localEulerAngles();
    g->LookAt(body->bounds().center);
    g->SetLocalEulerAngles(tf::Vector3(before.x, g->localEulerAngles().y, before.z));
}

void EnemyShipAttack::LaunchAttack(int x) {
    const EnemyProjectiles& attack = Attacks[size_t(x)];
    isAttacking = true;
    c_time = attack.attackDelay;
    tf::Transform* p = Player.get();
    const tf::Transform* aimAt = nullptr;
    const tf::MeshRenderer* body = nullptr;
    // Without a Shooter the spawn points are not aimed, but the shots are still created.
    if (p && Shooter) {
        const auto* pc = p->GetComponent<ProjectileController>();
        aimAt = pc ? pc->ShootMeAt.get() : nullptr;
        if (!aimAt) body = p->gameObject()->GetComponentInChildren<tf::MeshRenderer>();
    }
    for (const tf::Ref<tf::Transform>& sp : attack.spawnPoints) {
        tf::Transform* at = sp.get();
        if (!at) continue;
        // Nothing to aim at: the spawn point keeps its aim.
        if (aimAt)
            at->LookAt(*aimAt);
        else if (body)
            at->LookAt(body->bounds().center);
        if (tf::GameObject* shot = attack.shotTemplate.get()) {
            tf::GameObject* copy = tf::Instantiate(shot, at->position(), at->rotation());
            if (copy && !copy->activeSelf()) copy->SetActive(true);
        }
    }
}

void EnemyShipAttack::PassTransform(tf::Transform* playerTransform) {
    if (isDead || !playerTransform) return;
    // Moves up to the object that holds the health, because PlayerIsDead looks for the component
    // on the stored transform itself. The tag is tested after this step, so that object must carry
    // it.
    if (auto* health = playerTransform->gameObject()->GetComponentInParent<HealthController>())
        playerTransform = health->transform();
    if (playerTransform->tag() != "Player" || isEnemyDetected) return;
    isEnemyDetected = true;
    leftCollider = false;
    Player = playerTransform;
    if (tf::AudioSource* source = AS.get(); source && !RoboSounds.empty()) {
        const auto& clip = RoboSounds[size_t(tf::Random::Range(0, int(RoboSounds.size())))];
        if (!source->isPlaying() && clip) source->PlayOneShot(clip.shared());
    }
}

void EnemyShipAttack::ExitCollider(tf::Transform* playerTransform) {
    if (isDead || !playerTransform || playerTransform->tag() != "Player" || !isEnemyDetected)
        return;
    // Player is kept, since TurnShooter may still need it until the cool-down ends.
    isEnemyDetected = false;
    leftCollider = true;
}

// Both the craft's health and the driving kit may report the death; only the first counts.
void EnemyShipAttack::KillEnemy() {
    if (isDead) return;
    isAttacking = false;
    isDead = true;
    // Update launches nothing without detection, and isDead makes PassTransform refuse a new one.
    isEnemyDetected = false;
    leftCollider = true;
    if (auto* sphere = gameObject()->GetComponentInChildren<tf::SphereCollider>())
        sphere->SetEnabled(false);
    if (auto* marker = GetComponent<tf::MinimapMarker>()) {
        marker->isActive = false;
        marker->Hide();
    }
    // A wreck is no target: the crosshair and the shots leave it at once.
    if (auto* marker = gameObject()->GetComponentInChildren<TargetScript>()) {
        marker->RemoveTarget();
        marker->SetEnabled(false);
    }
    if (tf::GameObject* arrow = TargetArrow.get()) arrow->SetActive(false);
    if (auto* blast = GetComponent<ExplodeAndDestroy>()) blast->ExplodeVehicle();
    if (GameManager* gm = GameManager::ins.get()) gm->OnEnemyDead();
}

}  // namespace game
