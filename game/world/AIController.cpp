/*
 * Drives a ground enemy from Update, which counts c_time down and moves between idling and walking
 * when it runs out. PassTransform breaks into that cycle with state 3, after which Engage decides
 * frame by frame between attacking, resuming the chase and turning towards the player. An attack
 * takes two calls: PrepareToAttack aims and sets the animation trigger, and OnAttack, registered
 * by name, creates the shots and restarts the cool-down. ExitCollider only marks that the player
 * has left; Update gives up the chase once the distance is large enough too. Kill_Enemy sets
 * FreezeAll, which stops the timer and the chase.
 */
#include "game/world/AIController.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/TypeInfo.h"
#include "game/combat/HealthController.h"
#include "game/combat/ProjectileController.h"
#include "game/combat/TargetScript.h"
#include "game/level/GameManager.h"
#include "game/world/EnemyDetector.h"

namespace game {

void EnemyProjectiles::Reflect(tf::TypeInfo& t) {
    t.Field("shotTemplate", &EnemyProjectiles::shotTemplate);
    t.Field("spawnPoints", &EnemyProjectiles::spawnPoints);
    t.Field("attackDelay", &EnemyProjectiles::attackDelay);
}

void AIController::Reflect(tf::TypeInfo& t) {
    t.Field("moveFreely", &AIController::moveFreely);
    t.Field("StayIdle", &AIController::StayIdle);
    t.Field("Aggressive", &AIController::Aggressive);
    t.Field("walkTime", &AIController::walkTime);
    t.Field("idleTime", &AIController::idleTime);
    t.Field("MoveRadius", &AIController::MoveRadius);
    t.Field("DetectRange", &AIController::DetectRange);
    t.Field("LostSightDistance", &AIController::LostSightDistance);
    t.Field("AgentOffset", &AIController::AgentOffset);
    t.Field("AttackDistance", &AIController::AttackDistance);
    t.Field("walkSpeed", &AIController::walkSpeed);
    t.Field("runSpeed", &AIController::runSpeed);
    t.Field("DeathSoundClip", &AIController::DeathSoundClip);
    t.Field("HurtSound", &AIController::HurtSound);
    t.Field("isEnemyDetected", &AIController::isEnemyDetected);
    t.Field("leftCollider", &AIController::leftCollider);
    t.Field("FreezeAll", &AIController::FreezeAll);
    t.Field("Attacks", &AIController::Attacks);
    t.Field("RoboSounds", &AIController::RoboSounds);
    t.Method("OnAttack", &AIController::OnAttack);
    t.Method("HurtEnemy", &AIController::HurtEnemy);
    t.Method("Kill_Enemy", &AIController::Kill_Enemy);
}

// --- first frame and per frame
// --------------------------------------------------------------------

void AIController::Start() {
    agent = GetComponent<tf::NavMeshAgent>();
    anim = GetComponent<tf::Animator>();
    AS = GetComponent<tf::AudioSource>();
    // An AgentOffset of 0 leaves the agent's own baseOffset alone. A positive baseOffset is also
    // what makes Update sink the enemy at death.
    if (tf::NavMeshAgent* a = agent.get(); a && AgentOffset > 0) a->baseOffset = AgentOffset;
    ChangeState(0);
}

void AIController::Update() {
    const float dt = tf::Time::deltaTime();
    if (c_time > 0 && !FreezeAll) c_time -= dt;
    if (tf::NavMeshAgent* a = agent.get(); isDead && a && a->baseOffset > 0) {
        // A raised enemy sinks to the mesh, then goes a little later.
        a->baseOffset -= 10 * dt;
        // baseOffset is no longer above 0 after this, so the branch is not entered again; an
        // offset of 5 is used up in about half a second.
        if (a->baseOffset <= 0) tf::Destroy(gameObject(), 2.5f);
    }
    // State 3 matches neither branch, so a timer that runs out cannot end a chase. The block
    // stands before the return below, which lets the idle and walk cycle go on after the player
    // has died.
    if (!StayIdle) {
        if (state == 1 && c_time <= 0)
            ChangeState(0);
        else if (state == 0 && c_time <= 0)
            ChangeState(1);
    }
    if (FreezeAll || PlayerDied || !Aggressive) return;
    // A walk ends early within 10 units of its goal; otherwise walkTime ends it.
    if (tf::NavMeshAgent* a = agent.get(); a && !a->isStopped() && a->speed > 0 && startMove &&
                                           !isEnemyDetected && a->remainingDistance() <= 10) {
        startMove = false;
        ChangeState(0);
    }
    if (Player && isEnemyDetected && state == 3) Engage();
    if (isAttacking && isEnemyDetected && c_time <= 0) isAttacking = false;
    // Both conditions are needed: with DetectRange 50 and LostSightDistance 75, a player who left
    // the sphere and stands 60 away is still pursued.
    if (tf::Transform* p = Player.get();
        leftCollider && isEnemyDetected && p &&
        glm::distance(p->position(), transform()->position()) >= LostSightDistance) {
        isEnemyDetected = false;
        leftCollider = false;
        ChangeState(0);
    }
}

// Needs Player to be set, which Update checks. The 5 units of slack prevent switching back and
// forth at the edge: with AttackDistance 20 the enemy attacks at 20 or less, only turns between 20
// and 25 once an attack has cleared isFollowing, and takes up the chase again beyond 25.
void AIController::Engage() {
    tf::Transform* self = transform();
    const float d = glm::distance(Player->position(), self->position());
    if (d <= AttackDistance && !isAttacking) {
        if (Attacks.empty()) return;  // nothing to fire: the enemy only keeps its distance
        isAttacking = true;
        PrepareToAttack(tf::Random::Range(0, int(Attacks.size())));
    } else if (d > AttackDistance + 5 && !isAttacking && !isFollowing) {
        StartFollowingPlayer();
    } else {
        self->LookAt(Player->position());
        // Only the yaw of the LookAt is kept, so a player higher up or lower down does not tilt
        // the enemy.
        self->SetRotation(tf::math::Euler(0, self->eulerAngles().y, 0));
        // The transform is moved directly because StartFollowingPlayer has stopped the agent.
        if (isFollowing && Player)
            self->Translate(tf::Vector3(0, 0, 1) * (runSpeed * tf::Time::deltaTime()));
    }
}

// --- states
// -----------------------------------------------------------------------------------------

void AIController::SetAnimBool(const char* name, bool value) {
    if (tf::Animator* a = anim.get()) a->SetBool(name, value);
}

void AIController::SetAnimTrigger(const std::string& name) {
    if (tf::Animator* a = anim.get()) a->SetTrigger(name);
}

void AIController::PlayOnce(const tf::AssetRef<const tf::AudioClip>& clip, bool stopFirst) {
    tf::AudioSource* source = AS.get();
    if (!source || !clip) return;
    if (stopFirst) source->Stop();
    source->PlayOneShot(clip.shared());
}

// Clears the three pose flags before choosing, so the new state's flag is the only one set.
// Following is not entered here but through StartFollowingPlayer.
void AIController::ChangeState(int x) {
    SetAnimBool("Follow", false);
    SetAnimBool("Walk", false);
    SetAnimBool("Idle", false);
    if (x == 0)
        GoIdle();
    else if (x == 1 && moveFreely)
        StartWalkingFreely();
}

void AIController::GoIdle() {
    startMove = false;
    if (!StayIdle) c_time = idleTime;
    state = 0;
    if (tf::NavMeshAgent* a = agent.get()) {
        a->speed = 0;
        a->SetIsStopped(true);
    }
    SetAnimBool("Idle", true);
}

void AIController::StartWalkingFreely() {
    const tf::Vector3 p = RandomNavmeshLocation();
    destPos = p;
    if (IsDestinationReachable(p)) {
        c_time = walkTime;
        state = 1;
        startMove = true;
        SetAnimBool("Walk", true);
        if (tf::NavMeshAgent* a = agent.get()) {
            a->SetIsStopped(false);
            a->speed = walkSpeed;
            a->SetDestination(p);
        }
        return;
    }
    // The count runs across walks: only every tenth failure re-arms the idle pause; until then
    // the expired timer makes the next frame try another point.
    tempStoppingDist += 1;
    if (tempStoppingDist >= 10) {
        tempStoppingDist = 0;
        ChangeState(0);
    }
}

// The probe lies within MoveRadius of the enemy and the mesh search may add as much again, so with
// 75 the point can be up to 150 away. With no mesh in range the result is the world origin, which
// StartWalkingFreely tests like any other point.
tf::Vector3 AIController::RandomNavmeshLocation() {
    const tf::Vector3 probe = tf::Random::insideUnitSphere() * MoveRadius + transform()->position();
    tf::NavMeshHit hit;
    if (tf::NavMesh::SamplePosition(probe, hit, MoveRadius, 1)) return hit.position;
    return tf::Vector3(0, 0, 0);
}

// Only a partial path is refused: a point the path search cannot even start from counts as
// reachable, and the agent finds out on the way.
bool AIController::IsDestinationReachable(const tf::Vector3& target) {
    tf::NavMeshPath path;
    const tf::NavMeshAgent* a = agent.get();
    // Taking off baseOffset brings the start down to the mesh: a raised enemy at height 12 with an
    // offset of 10 starts its path at 2.
    const tf::Vector3 from =
        a ? transform()->position() - tf::Vector3(0, a->baseOffset, 0) : transform()->position();
    tf::NavMesh::CalculatePath(from, target, a ? a->areaMask : -1, path);
    return path.status != tf::NavMeshPathStatus::PathPartial;
}

void AIController::StartFollowingPlayer() {
    if (AS && !RoboSounds.empty()) {
        const auto& clip = RoboSounds[size_t(tf::Random::Range(0, int(RoboSounds.size())))];
        if (!AS->isPlaying() && clip) AS->PlayOneShot(clip.shared());
    }
    isAttacking = false;
    isFollowing = true;
    c_time = 0;
    state = 3;
    if (tf::NavMeshAgent* a = agent.get()) {
        a->SetIsStopped(true);
        a->speed = runSpeed;
    }
    if (tf::Transform* p = Player.get()) destPos = p->position();
    SetAnimBool("Follow", true);
    SetAnimBool("Walk", false);
    SetAnimBool("Idle", false);
}

// --- detection
// --------------------------------------------------------------------------------------

void AIController::PassTransform(tf::Transform* playerTransform) {
    // Once a player is held, further calls are ignored until Update loses it, so another collider
    // entering does not restart the follow sound and state.
    if (!playerTransform || playerTransform->tag() != "Player" || isEnemyDetected || FreezeAll)
        return;
    isEnemyDetected = true;
    leftCollider = false;
    Player = playerTransform;
    StartFollowingPlayer();
}

void AIController::ExitCollider(tf::Transform* playerTransform) {
    if (playerTransform && playerTransform->tag() == "Player" && !leftCollider) leftCollider = true;
}

// --- attacks
// ----------------------------------------------------------------------------------------

void AIController::PrepareToAttack(int x) {
    // x must be a valid index and Player must be set, as neither is checked here; Engage and
    // Update see to that.
    const EnemyProjectiles& attack = Attacks[size_t(x)];
    if (tf::NavMeshAgent* a = agent.get()) a->SetIsStopped(true);
    c_time = attack.attackDelay;
    SetAnimBool("Follow", false);
    SetAnimBool("Walk", false);
    SetAnimBool("Idle", false);
    tf::Transform* player = Player.get();
    transform()->LookAt(player->position());
    SetAnimTrigger("Attack" + std::to_string(x));
    isFollowing = false;
    // The player's ShootMeAt point is preferred. The centre of a mesh renderer is looked up only
    // without one, and with neither the spawn points keep their direction.
    const auto* pc = player->GetComponent<ProjectileController>();
    const tf::Transform* aimAt = pc ? pc->ShootMeAt.get() : nullptr;
    const auto* r =
        aimAt ? nullptr : player->gameObject()->GetComponentInChildren<tf::MeshRenderer>();
    for (const tf::Ref<tf::Transform>& sp : attack.spawnPoints) {
        tf::Transform* at = sp.get();
        if (!at) continue;
        if (aimAt)
            at->LookAt(*aimAt);
        else if (r)
            at->LookAt(r->bounds().center);
    }
}

void AIController::OnAttack(int x) {
    // The index arrives through a method registered by name, not from PrepareToAttack, so it is
    // checked before use.
    if (x < 0 || size_t(x) >= Attacks.size()) {
        tf::Log::Warning("AIController on '", gameObject()->name, "': no attack ", x);
        return;
    }
    const EnemyProjectiles& attack = Attacks[size_t(x)];
    // The points were aimed in PrepareToAttack and are not aimed again here. Without a template no
    // shot is made, but the cool-down below still restarts.
    if (tf::GameObject* shot = attack.shotTemplate.get()) {
        for (const tf::Ref<tf::Transform>& sp : attack.spawnPoints) {
            const tf::Transform* at = sp.get();
            if (!at) continue;
            tf::GameObject* copy = tf::Instantiate(shot, at->position(), at->rotation());
            if (copy && !copy->activeSelf()) copy->SetActive(true);
        }
    }
    CanAttackAgain(x);
}

// The player's death is seen only here, at a firing moment.
void AIController::CanAttackAgain(int x) {
    if (tf::Transform* p = Player.get()) {
        const auto* health = p->GetComponent<HealthController>();
        if (health && health->isDead) {
            // Nothing in this class clears PlayerDied, so from here on Update no longer engages.
            PlayerDied = true;
            ChangeState(0);
        }
    }
    if (tf::NavMeshAgent* a = agent.get()) a->SetIsStopped(true);
    // Comes after ChangeState, whose idle time it replaces. The cool-down restarts at the shot:
    // with an attackDelay of 3 and a shot 1 second after PrepareToAttack, the next attack can
    // start about 4 seconds after that call.
    c_time = Attacks[size_t(x)].attackDelay;
    SetAnimBool("Follow", false);
    SetAnimBool("Walk", false);
    SetAnimBool("Idle", true);
}

// --- hurt and death
// ---------------------------------------------------------------------------------

void AIController::HurtEnemy() {
    if (isDead) return;
    PlayOnce(HurtSound, true);
    SetAnimTrigger("Hit");
}

void AIController::Kill_Enemy() {
    if (isDead) return;
    isFollowing = false;
    PlayOnce(DeathSoundClip, true);
    isDead = true;
    SetAnimBool("Follow", false);
    SetAnimBool("Walk", false);
    SetAnimBool("Idle", false);
    startMove = false;
    state = 0;
    // FreezeAll below stops the countdown, so a positive idleTime keeps c_time above 0 and Update
    // starts no further walk.
    c_time = idleTime;
    if (tf::NavMeshAgent* a = agent.get()) {
        a->speed = 0;
        a->SetIsStopped(true);
    }
    FreezeAll = true;
    if (auto* marker = gameObject()->GetComponentInChildren<TargetScript>()) {
        marker->RemoveTarget();
        marker->SetEnabled(false);
    }
    if (auto* detector = gameObject()->GetComponentInChildren<EnemyDetector>())
        if (auto* sphere = detector->GetComponent<tf::SphereCollider>()) sphere->SetEnabled(false);
    SetAnimTrigger("Dead");
    if (auto* marker = GetComponent<tf::MinimapMarker>()) {
        marker->isActive = false;
        marker->Hide();
    }
    if (GameManager* gm = GameManager::ins.get()) gm->OnEnemyDead();
    tf::Destroy(gameObject(), 5);
}

}  // namespace game
