// A ground enemy on the navigation mesh: idles, wanders to random reachable points and, once its
// detector hands it the player, follows the player, faces it and fires its attacks with a
// cool-down. It also answers the enemy's health component: hurt and death sounds and triggers,
// the report of the kill to the level, sinking into the ground and removal.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/AssetRef.h"
#include "game/world/EnemyProjectiles.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class AIController : public tf::Behaviour {
    TF_COMPONENT(AIController)
public:
    bool moveFreely = false;       // after idling, wander to a random reachable point
    bool StayIdle = false;         // never leave the idle pose on its own
    bool Aggressive = false;       // follow, attack and lose sight of the player
    float walkTime = 4;            // longest wander walk, seconds
    float idleTime = 2;            // one idle pause, seconds
    float MoveRadius = 75;         // wander sampling radius and mesh search distance
    float DetectRange = 50;        // radius of the detection sphere
    float LostSightDistance = 75;  // a player that left the sphere is forgotten this far away
    float AgentOffset = 0;         // > 0: the agent's height above the mesh at start
    float AttackDistance = 0;      // an attack starts this close to the player
    float walkSpeed = 0;           // agent speed while wandering
    float runSpeed = 0;            // step speed while following
    tf::AssetRef<const tf::AudioClip> DeathSoundClip;  // once, on death
    tf::AssetRef<const tf::AudioClip> HurtSound;       // once per hurt
    bool isEnemyDetected = false;  // the player was handed over and not lost since
    bool leftCollider = false;     // the player left the detection sphere since then
    bool FreezeAll = false;        // no countdown, no detection, no engagement; set at death
    std::vector<EnemyProjectiles> Attacks;                      // chosen at random
    std::vector<tf::AssetRef<const tf::AudioClip>> RoboSounds;  // one plays when following begins

    void Start() override;
    void Update() override;

    void PassTransform(tf::Transform* playerTransform);
    void ExitCollider(tf::Transform* playerTransform);
    void OnAttack(int x);
    void HurtEnemy();
    void Kill_Enemy();
    tf::Vector3 RandomNavmeshLocation();

    // Read by tests and tools.
    int currentState() const { return state; }
    float countdown() const { return c_time; }
    int unreachableCount() const { return int(tempStoppingDist); }
    bool dead() const { return isDead; }
    bool attacking() const { return isAttacking; }
    bool following() const { return isFollowing; }
    bool playerDied() const { return PlayerDied; }
    tf::Vector3 destination() const { return destPos; }

    static void Reflect(tf::TypeInfo& t);

private:
    void ChangeState(int x);
    void GoIdle();
    void StartWalkingFreely();
    void StartFollowingPlayer();
    void PrepareToAttack(int x);
    void CanAttackAgain(int x);
    bool IsDestinationReachable(const tf::Vector3& target);
    void Engage();
    void SetAnimBool(const char* name, bool value);
    void SetAnimTrigger(const std::string& name);
    void PlayOnce(const tf::AssetRef<const tf::AudioClip>& clip, bool stopFirst);

    tf::Vector3 destPos{0, 0, 0};
    tf::Ref<tf::NavMeshAgent> agent;
    tf::Ref<tf::Animator> anim;
    int state = 0;               // 0 idle, 1 walking, 3 following
    float tempStoppingDist = 0;  // unreachable wander points since the count last reached 10
    float c_time = 0;            // idle time, walk time or attack cool-down, by state
    bool startMove = false;
    bool isAttacking = false;
    bool PlayerDied = false;
    tf::Ref<tf::Transform> Player;
    bool isDead = false;
    bool isFollowing = false;
    tf::Ref<tf::AudioSource> AS;
};

}  // namespace game
