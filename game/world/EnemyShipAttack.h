// An enemy craft or enemy car: while the player is inside its detection sphere it fires its
// attacks one after another, each followed by that attack's cool-down, and turns its gun towards
// the player about the gun's own vertical axis. It does not move by itself. At its death it
// takes down its markers, blows up through ExplodeAndDestroy when it carries one and reports the
// kill to the level.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/scene/AssetRef.h"
#include "game/world/EnemyProjectiles.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

enum class VehicleType { NPC = 0, Car = 1 };

class EnemyShipAttack : public tf::Behaviour {
    TF_COMPONENT(EnemyShipAttack)
public:
    VehicleType Vehicle = VehicleType::NPC;  // a Car shows its target arrow
    float DetectRange = 50;                  // radius given to the detection sphere
    bool isEnemyDetected = false;            // the player is inside the detection sphere
    bool leftCollider = false;               // the player left the sphere (or the craft died)
    std::vector<EnemyProjectiles> Attacks;   // chosen at random
    tf::Ref<tf::GameObject> Shooter;         // the gun that turns towards the player
    tf::Ref<tf::GameObject> TargetArrow;     // marker over a Car-type target
    std::vector<tf::AssetRef<const tf::AudioClip>> RoboSounds;  // one plays on detection

    void Start() override;
    void Update() override;

    void PassTransform(tf::Transform* playerTransform);
    void ExitCollider(tf::Transform* playerTransform);
    void KillEnemy();

    // Read by tests and tools.
    bool attacking() const { return isAttacking; }
    bool dead() const { return isDead; }
    float countdown() const { return c_time; }
    tf::Transform* player() const { return Player.get(); }

    static void Reflect(tf::TypeInfo& t);

private:
    void LaunchAttack(int x);
    void TurnShooter();
    bool PlayerIsDead() const;

    tf::Ref<tf::Transform> Player;
    bool isAttacking = false;
    bool isDead = false;
    float c_time = 0;  // cool-down left, game seconds
    tf::Ref<tf::AudioSource> AS;
};

}  // namespace game
