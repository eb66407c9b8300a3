// The enemies workload: the shipped game opened at Career 1 through its own scene flow (a fresh
// data folder, the instruction panel confirmed), its five ground enemies copied to 60 over the
// streets around the robot, and 10 enemy craft built from the shipped pieces (the vehicle
// model in the enemies' paint, EnemyShipAttack firing the shipped enemy bolt from the turret,
// an EnemyDetector sphere) circling over the same streets. The robot walks a loop round the
// central block through its touch controls, so enemies detect it, follow, shoot, lose it and
// wander again. It cannot die: its health is made too large to run out in a run.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace tf {
class World;
class ScriptedInput;
}  // namespace tf

namespace game {
class AIController;
class EnemyShipAttack;
}  // namespace game

namespace tf::bench {

struct EnemyOptions {
    int groundEnemies = 60;  // the level's own five included
    int craft = 10;
    uint32_t seed = 15;
};

// What the enemies are doing in one frame.
struct EnemyActivity {
    int walking = 0;    // on a wander walk
    int following = 0;  // engaged with the robot
    int attacking = 0;  // ground enemies with an attack under way
    int craftDetecting = 0;
    int craftAttacking = 0;
};

class EnemyWorkload {
public:
    EnemyWorkload();
    ~EnemyWorkload();

    // Boots the shipped game at Career 1 in `world` and populates it. False with `error` when
    // the level cannot be opened or lacks what the workload needs.
    bool Build(World& world, const EnemyOptions& o, std::string& error);
    // Steers the robot along its loop (before the frame's World::Step).
    void SteerRobot();
    EnemyActivity Activity() const;
    int groundEnemies() const { return int(m_enemies.size()); }
    int craft() const { return int(m_craft.size()); }
    float robotHealthLost() const;

private:
    std::filesystem::path m_dir;
    World* m_world = nullptr;
    ScriptedInput* m_input = nullptr;
    Ref<GameObject> m_robot;
    std::vector<Vector3> m_loop;
    size_t m_next = 0;
    float m_robotHealth = 0;
    std::vector<Ref<game::AIController>> m_enemies;
    std::vector<Ref<game::EnemyShipAttack>> m_craft;
};

}  // namespace tf::bench
