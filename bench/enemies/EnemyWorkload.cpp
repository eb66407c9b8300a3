/*
 * Builds the populated level the enemy frame benchmarks step, then steers its robot and counts
 * what the enemies are doing. Build opens the game in a private data folder, confirms the starting
 * panel, and only then adds copied enemies and generated craft to the running level. It leaves
 * behind the robot, the input and the enemy lists that the other methods read, so SteerRobot and
 * Activity need a Build that returned true. Each frame, SteerRobot comes before the world's step
 * and Activity after it.
 */
#include "bench/enemies/EnemyWorkload.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "app/GameSetup.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/HeroModels.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "game/combat/HealthController.h"
#include "game/frontend/UIManager.h"
#include "game/level/GameManager.h"
#include "game/world/AIController.h"
#include "game/world/EnemyDetector.h"
#include "game/world/EnemyShipAttack.h"

namespace tf::bench {
namespace {

constexpr float kStep = 1.0f / 60;
// The robot's loop: round the central block, on the streets' centre lines.
const Vector3 kLoop[] = {{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 0}};
// The mean of the four corners in kLoop; it has to move with them, as the choice of enemy spots is
// measured from here.
const Vector3 kLoopCentre{25, 0, 25};
constexpr float kEnemyArea = 75;  // enemies stand on streets this close to the loop's centre

// An enemy craft's flight: a level circle at its own height, speed and phase.
class CraftCircle : public Behaviour {
    TF_COMPONENT(CraftCircle)
public:
    Vector3 centre{0, 0, 0};
    float radius = 20;
    float height = 12;
    float degreesPerSecond = 20;
    float angle = 0;
    void Update() override {
        // Advances by simulated time, so a fixed step gives the same flight on every run.
        angle += degreesPerSecond * Time::deltaTime();
        const float a = glm::radians(angle);
        transform()->SetPosition(centre +
                                 Vector3(radius * std::cos(a), height, radius * std::sin(a)));
        // Nose along the circle.
        transform()->SetEulerAngles(Vector3(0, -angle, 0));
    }
};

// Rounds to the nearest whole number of steps: 0.5 s gives 30. The added half keeps a float
// quotient just under 30 from being cut to 29.
void Run(World& world, float seconds) {
    for (int i = 0; i < int(seconds / kStep + 0.5f); ++i) world.Step(kStep);
}

// Matches the first path segment against the world's root objects and leaves the rest to
// Transform::Find. A root with the right name but no such child does not end the search, since a
// later root may share the name. Null when nothing matches.
GameObject* FindPath(World& world, const std::string& path) {
    const auto slash = path.find('/');
    for (GameObject* r : world.RootObjects())
        if (r->name == path.substr(0, slash)) {
            if (slash == std::string::npos) return r;
            if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
    return nullptr;
}

// Index spreads the craft out so they do not fly in step: index 7 gets radius 17, height 13, +27
// degrees per second and a start at 252 degrees. The object stays inactive until its components
// have their values, then is activated, because the turret looked up next exists only once the
// model has built its parts.
GameObject* MakeCraft(int index, const GameObject& shot, const Vector3& centre) {
    GameObject* craft = GameObject::Create("EnemyCraft" + std::to_string(index));
    craft->tag = "Enemy";
    craft->SetActive(false);
    auto* model = craft->AddComponent<VehicleModel>();
    model->materialPrefix = "Enemy";
    model->primary = Color(0.23f, 0.24f, 0.26f, 1);
    model->accent = Color(0.83f, 0.16f, 0.16f, 1);
    auto* circle = craft->AddComponent<CraftCircle>();
    circle->centre = centre;
    circle->radius = 15 + 2.0f * float(index % 6);
    circle->height = 10 + 1.5f * float(index % 5);
    circle->degreesPerSecond = (index % 2 ? 1 : -1) * (18 + 3.0f * float(index % 4));
    circle->angle = 36.0f * float(index);
    auto* attack = craft->AddComponent<game::EnemyShipAttack>();
    attack->DetectRange = 40;
    craft->SetActive(true);  // the model builds its parts

    Transform* turret = craft->transform()->Find("Body/Turret");
    GameObject* muzzle = GameObject::Create("Muzzle");
    // Without a turret the muzzle hangs on the craft itself, so the attack still has a spawn
    // point.
    muzzle->transform()->SetParent(turret ? turret : craft->transform(), false);
    muzzle->transform()->SetLocalPosition(Vector3(0, 0.3f, 1.6f));
    attack->Shooter = turret ? turret->gameObject() : craft;
    game::EnemyProjectiles bolt;
    bolt.shotTemplate = const_cast<GameObject*>(&shot);
    bolt.spawnPoints.push_back(muzzle->transform());
    bolt.attackDelay = 1.5f;
    attack->Attacks.push_back(bolt);

    GameObject* detector = GameObject::Create("Detector");
    // Inactive while it is assembled, so the detector already has its ESA when it is activated.
    detector->SetActive(false);
    detector->transform()->SetParent(craft->transform(), false);
    detector->AddComponent<SphereCollider>()->SetIsTrigger(true);
    detector->AddComponent<game::EnemyDetector>()->ESA = attack;
    detector->SetActive(true);
    return craft;
}

}  // namespace

// The process id in the folder name keeps benchmarks running at the same time out of each other's
// saves.
EnemyWorkload::EnemyWorkload()
    : m_dir(std::filesystem::temp_directory_path() /
            ("triform-bench-enemies-" + std::to_string(::getpid()))) {}

EnemyWorkload::~EnemyWorkload() {
    // The store lives in the folder deleted below, so it is closed first. The error_code overload
    // keeps a failed delete from throwing out of the destructor.
    PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

bool EnemyWorkload::Build(World& world, const EnemyOptions& o, std::string& error) {
    m_world = &world;
    // A fresh save, Career 1 chosen, as the level selection leaves it.
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    DataFolder::SetPath(m_dir.string());
    if (!PlayerPrefs::Open(m_dir.string())) {
        error = "cannot open the preference store in " + m_dir.string();
        return false;
    }
    Screen::SetSize(1920, 1080);
    PlayerPrefs::SetInt("LevelType", int(game::LevelType::Career));
    PlayerPrefs::SetInt("CurrentLevel", 0);
    PlayerPrefs::SetInt("Tutorial", 1);
    app::Options options;
    options.contentDir = TRIFORM_CONTENT_DIR;
    options.scene = "MainScene";
    m_input = &app::AssembleGameWorld(world, options).scripted();
    if (!app::LoadFirstScene(world, options, &error)) return false;
    // Seeded after loading, so the random draws from here on start from the same state however
    // many the loading made.
    Random::InitState(o.seed);
    Run(world, 0.5f);
    const game::UIManager* ui = game::UIManager::ins.get();
    if (!ui || !EventSystem::Find() ||
        !EventSystem::Find()->TapPath(ui->gameObject()->name +
                                      "/HubCanvas/GameplayRoot/InstructionPanel/Ok")) {
        error = "Career 1's instruction panel is not there to confirm";
        return false;
    }
    Run(world, 0.5f);
    game::GameManager* gm = game::GameManager::ins.get();
    if (!gm || gm->Players.empty() || !gm->Players[0].player || !NavMesh::current()) {
        error = "Career 1 did not start with the robot on a navigation mesh";
        return false;
    }
    m_robot = gm->Players[0].player;
    if (auto* health = m_robot->GetComponent<game::HealthController>()) {
        // Current health is raised along with the maximum, and the same figure becomes the
        // baseline for robotHealthLost.
        health->MaxHealth = health->CurrentHealth = 1e6f;
        m_robotHealth = health->CurrentHealth;
    }

    // The ground enemies: the level's five, and copies of them in turn on the streets nearby.
    GameObject* level = FindPath(world, "LevelContent/Career1");
    std::vector<GameObject*> originals;
    if (level)
        for (auto* ai : level->GetComponentsInChildren<game::AIController>())
            originals.push_back(ai->gameObject());
    const CityGenerator* city = nullptr;
    if (GameObject* c = FindPath(world, "City")) city = c->GetComponent<CityGenerator>();
    const GameObject* shot = FindPath(world, "CombatTemplates/EnemyBolt");
    // A missing level leaves originals empty, so this check also guards the uses of level further
    // down.
    if (originals.empty() || !city || !shot) {
        error = "Career 1 lacks its enemies, the city or the enemy bolt";
        return false;
    }
    std::vector<Vector3> spots;
    for (const Vector3& p : city->StreetPoints(2000, o.seed)) {
        const float d = glm::distance(p, kLoopCentre);
        // Keeps copies near the loop but more than 10 units from its first corner, where the
        // robot's walk begins.
        if (d < kEnemyArea && glm::distance(p, Vector3(0, 0, 0)) > 10) spots.push_back(p);
    }
    // With 60 wanted and 5 originals, i runs from 0 to 54. An index whose spot has no mesh in
    // reach is skipped, not retried, so groundEnemies() can report fewer than asked.
    for (int i = 0; int(originals.size()) + i < o.groundEnemies; ++i) {
        if (spots.empty()) break;
        // Shifts each copy by -1, 0 or 1 on x and z, a pattern that repeats every nine copies; i =
        // 5 gives x +1, z 0. This helps part copies that share a spot once the spots run out and
        // are reused.
        const Vector3 at = spots[size_t(i) % spots.size()] +
                           Vector3(float(i % 3) - 1.0f, 0, float((i / 3) % 3) - 1.0f);
        NavMeshHit hit;
        if (!NavMesh::SamplePosition(at, hit, 5)) continue;
        const GameObject* from = originals[size_t(i) % originals.size()];
        GameObject* copy = Instantiate(from, hit.position, math::Euler(0, float(i * 37 % 360), 0));
        copy->transform()->SetParent(level->transform(), true);
    }
    // The copies were parented under the level above, so one search gathers them together with the
    // originals.
    for (auto* ai : level->GetComponentsInChildren<game::AIController>())
        m_enemies.emplace_back(ai);

    // The craft, over the loop's streets.
    for (int i = 0; i < o.craft; ++i) {
        GameObject* craft = MakeCraft(i, *shot, kLoop[size_t(i) % 4]);
        m_craft.emplace_back(craft->GetComponent<game::EnemyShipAttack>());
    }
    m_loop.assign(std::begin(kLoop), std::end(kLoop));
    m_next = 1;
    world.Step(kStep);
    return true;
}

void EnemyWorkload::SteerRobot() {
    GameObject* robot = m_robot.get();
    if (!robot) return;
    Transform* r = robot->transform();
    Vector3 to = m_loop[m_next] - r->position();
    to.y = 0;
    // Within 3 units counts as arrived, so the robot need not hit the corner exactly. At (1, 0,
    // 48.5), heading for (0, 0, 50), it is about 1.8 away, so the target becomes (50, 0, 50) and
    // the yaw about 88 degrees.
    if (glm::length(to) < 3) {
        m_next = (m_next + 1) % m_loop.size();
        to = m_loop[m_next] - r->position();
        to.y = 0;
    }
    // Lines the robot up with the street, as a player's stick would, and walks on.
    r->SetEulerAngles(Vector3(0, glm::degrees(std::atan2(to.x, to.z)), 0));
    m_input->SetAxis("Vertical", 1);
}

// The counts overlap: an enemy can be both following and attacking. Enemies that no longer exist
// are skipped here, though groundEnemies() and craft() still include them.
EnemyActivity EnemyWorkload::Activity() const {
    EnemyActivity a;
    for (const auto& ref : m_enemies) {
        const game::AIController* ai = ref.get();
        if (!ai) continue;
        if (ai->currentState() == 1) ++a.walking;
        if (ai->currentState() == 3) ++a.following;
        if (ai->attacking()) ++a.attacking;
    }
    for (const auto& ref : m_craft) {
        const game::EnemyShipAttack* c = ref.get();
        if (!c) continue;
        if (c->isEnemyDetected) ++a.craftDetecting;
        if (c->attacking()) ++a.craftAttacking;
    }
    return a;
}

// Measured against the health set in Build; 0 when the robot or its health component is gone.
// Callers wanting the loss over a period subtract two readings.
float EnemyWorkload::robotHealthLost() const {
    const GameObject* robot = m_robot.get();
    const auto* health = robot ? robot->GetComponent<game::HealthController>() : nullptr;
    return health ? m_robotHealth - health->CurrentHealth : 0;
}

}  // namespace tf::bench
