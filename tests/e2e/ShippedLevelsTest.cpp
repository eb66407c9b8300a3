// The enemies of the shipped levels beyond the first: every Career level holds more reward than
// its goal, on the streets and, for craft, in air clear of the buildings; a craft over Career 3
// finds the robot, shoots it and goes down in flames when shot; Career 4's cars drive the streets
// while more cars and spawned enemies join; Survival's waves come for the player.
#include <algorithm>
#include <cmath>

#include "engine/core/Subtree.h"
#include "engine/kits/BehaviourSwitch.h"
#include "engine/kits/CityGenerator.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/HealthController.h"
#include "game/missions/PickableItem.h"
#include "game/player/RotateCameraAround.h"
#include "game/world/AIController.h"
#include "game/world/EnemyHealthBar.h"
#include "game/world/EnemyShipAttack.h"
#include "game/world/EnemySpawn.h"
#include "game/world/ExplodeAndDestroy.h"
#include "game/world/Spawner.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

class ShippedLevels : public ShippedGame {
protected:
    // A level past its instruction panel.
    void Play(game::LevelType mode, int level) {
        OpenLevel(mode, level);
        ASSERT_NE(GM(), nullptr);
        Run(0.5f);
        Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
        Run(0.5f);
    }
    tf::CityGenerator* City() {
        tf::GameObject* c = Find("City");
        return c ? c->GetComponent<tf::CityGenerator>() : nullptr;
    }
    static void FaceTowards(const tf::Vector3& p) { FaceRobotTowards(p); }
    static tf::Vector3 Flat(const tf::Vector3& v) { return {v.x, 0, v.z}; }
    // Enemies made by spawners: copies of the templates at the top of the scene.
    int Spawned(const std::string& templateName) const {
        int n = 0;
        for (tf::GameObject* r : world->RootObjects())
            if (r->name == templateName + "(Clone)") ++n;
        return n;
    }
    void ExpectNoWarnings() {
        EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0)
            << ::testing::PrintToString(log.Lines(tf::LogLevel::Warning));
        EXPECT_EQ(ParameterWarnings(), 0);
    }
};

TEST_F(ShippedLevels, EveryCareerLevelHoldsMoreRewardThanItsGoalOnTheStreetsAndInClearAir) {
    OpenLevel(game::LevelType::Career, 0);
    tf::CityGenerator* city = City();
    ASSERT_NE(city, nullptr);
    const auto buildings = city->Buildings();
    ASSERT_FALSE(buildings.empty());
    const auto& career = GM()->levels[size_t(game::LevelType::Career)].levels;
    ASSERT_EQ(career.size(), 5u);
    for (size_t i = 0; i < career.size(); ++i) {
        SCOPED_TRACE("Career" + std::to_string(i + 1));
        tf::GameObject* content = career[i].Level.get();
        ASSERT_NE(content, nullptr);
        int reward = 0, enemies = 0;
        for (auto* h : content->GetComponentsInChildren<game::HealthController>(true))
            if (!h->isPlayer) {
                reward += h->RewardPoints;
                ++enemies;
            }
        // Reaching the goal wins; the levels after the first offer more than that.
        if (i == 0)
            EXPECT_GE(reward, career[i].TargetScore) << enemies << " enemies";
        else
            EXPECT_GT(reward, career[i].TargetScore) << enemies << " enemies";

        // Whatever drives or walks, and whatever brings more, starts on a street.
        std::vector<tf::Transform*> grounded;
        for (auto* a : content->GetComponentsInChildren<tf::NavMeshAgent>(true))
            grounded.push_back(a->transform());
        for (auto* s : content->GetComponentsInChildren<game::Spawner>(true))
            grounded.push_back(s->transform());
        for (auto* s : content->GetComponentsInChildren<game::EnemySpawn>(true))
            grounded.push_back(s->transform());
        for (tf::Transform* t : grounded)
            EXPECT_TRUE(city->IsOnStreet(t->position())) << t->gameObject()->name;

        // A craft's circle, with room for its wings, never passes over a building lower than it.
        for (auto* orbit : content->GetComponentsInChildren<game::RotateCameraAround>(true)) {
            const tf::Transform* c = orbit->ObjectLookAt.get();
            ASSERT_NE(c, nullptr) << orbit->gameObject()->name;
            const tf::Vector3 at = orbit->transform()->position();
            const float radius = glm::length(Flat(at - c->position()));
            EXPECT_NEAR(at.y, c->position().y, 0.01f) << "level flight";
            const float reach = 3.5f;  // half the span and a margin
            for (int k = 0; k < 72; ++k) {
                const float a = glm::radians(5.0f * float(k));
                const tf::Vector3 p =
                    c->position() + radius * tf::Vector3(std::sin(a), 0, std::cos(a));
                for (const auto& b : buildings) {
                    const bool over = std::abs(p.x - b.center.x) < b.size.x / 2 + reach &&
                                      std::abs(p.z - b.center.z) < b.size.z / 2 + reach;
                    EXPECT_FALSE(over && b.center.y + b.size.y > p.y - 2)
                        << orbit->gameObject()->name << " meets a building at " << b.center.x << ","
                        << b.center.z;
                }
            }
        }
    }
}

TEST_F(ShippedLevels, CareerThreeCraftFliesNoseFirstFindsTheRobotShootsItAndGoesDownWhenShot) {
    Play(game::LevelType::Career, 2);
    // The level's pickups lie on the robot's way and its ground enemies in the aim assist's
    // view; their points are not what is measured here.
    for (tf::GameObject* g : tf::Subtree(*Find("LevelContent/Career3")))
        if (g->GetComponent<game::PickableItem>() || g->GetComponent<game::AIController>())
            g->SetActive(false);
    tf::GameObject* craftObject = Find("LevelContent/Career3/EnemyCraft1");
    ASSERT_NE(craftObject, nullptr);
    tf::Ref<tf::GameObject> craft = craftObject;
    auto* esa = craftObject->GetComponent<game::EnemyShipAttack>();
    auto* health = craftObject->GetComponent<game::HealthController>();
    auto* orbit = craftObject->GetComponent<game::RotateCameraAround>();
    ASSERT_TRUE(esa && health && orbit && orbit->ObjectLookAt);
    const tf::Vector3 circle = orbit->ObjectLookAt->position();

    // It circles its crossing nose first: the model's forward is the way it travels.
    tf::Transform* model = craftObject->transform()->Find("Model");
    ASSERT_NE(model, nullptr);
    tf::Vector3 last = craftObject->transform()->position();
    for (int i = 0; i < 30; ++i) {
        Step();
        const tf::Vector3 now = craftObject->transform()->position();
        EXPECT_GT(glm::dot(glm::normalize(now - last), model->forward()), 0.95f);
        EXPECT_NEAR(now.y, circle.y, 0.01f);
        last = now;
    }
    EXPECT_FALSE(esa->isEnemyDetected);

    // The robot walks toward the crossing until the craft sees it, then takes its fire.
    auto* robotHealth = Robot()->GetComponent<game::HealthController>();
    const float full = robotHealth->CurrentHealth;
    Input().SetAxis("Vertical", 1);
    ASSERT_TRUE(RunUntil(
        [&] {
            FaceTowards(circle);
            return esa->isEnemyDetected;
        },
        20));
    Input().SetAxis("Vertical", 0);
    EXPECT_EQ(esa->player(), Robot()->transform());
    ASSERT_TRUE(RunUntil([&] { return robotHealth->CurrentHealth < full; }, 6));

    // The robot shoots back, aiming where the craft will be when the bolt arrives.
    tf::Transform* spawn = Robot()->transform()->Find("ShotSpawn");
    ASSERT_NE(spawn, nullptr);
    tf::GameObject* bar = craftObject->transform()->Find("HealthBar")->gameObject();
    EXPECT_FALSE(bar->activeSelf());
    const int scoreBefore = game::GameManager::levelScore;
    float barFill = 1;
    for (int shot = 0; shot < 40 && !esa->dead(); ++shot) {
        const tf::Vector3 p0 = craftObject->transform()->position();
        Step();
        const tf::Vector3 v = (craftObject->transform()->position() - p0) / kStep;
        const float flight = glm::distance(spawn->position(), p0) / 45.0f;
        FaceTowards(p0);
        spawn->LookAt(craftObject->transform()->position() + v * flight);
        Tap(std::string(kRobotControls) + "/Fire");
        RunUntil([&] { return esa->dead(); }, 0.4f);
        if (bar->activeSelf())
            barFill = std::min(barFill, bar->GetComponent<game::EnemyHealthBar>()->fillAmount());
    }
    ASSERT_TRUE(esa->dead());
    EXPECT_TRUE(health->isDead);
    EXPECT_LT(barFill, 1);
    EXPECT_EQ(game::GameManager::levelScore, scoreBefore + health->RewardPoints);

    // The wreck: burning, burnt, no longer flying; it falls to the street and goes after its
    // delay.
    auto* blast = craftObject->GetComponent<game::ExplodeAndDestroy>();
    ASSERT_NE(blast, nullptr);
    EXPECT_TRUE(blast->ExplossionEffect && blast->ExplossionEffect->activeInHierarchy());
    ASSERT_TRUE(blast->Skin);
    EXPECT_EQ(blast->Skin->sharedMaterial().get(), blast->DestroyedMat.get());
    EXPECT_FALSE(orbit->enabled());
    EXPECT_FALSE(esa->isEnemyDetected);
    const float fallFrom = craftObject->transform()->position().y;
    Run(3);
    ASSERT_TRUE(craft);
    EXPECT_LT(craftObject->transform()->position().y, std::min(fallFrom, circle.y) - 8);
    EXPECT_TRUE(City()->IsOnStreet(craftObject->transform()->position()));
    Run(blast->DestroyTime - 3 - 0.3f);
    EXPECT_TRUE(craft);
    Run(0.6f);
    EXPECT_FALSE(craft);
    ExpectNoWarnings();
}

TEST_F(ShippedLevels, CareerFourCarsDriveTheStreetsWhileMoreCarsAndSpawnedEnemiesJoin) {
    Play(game::LevelType::Career, 3);
    tf::CityGenerator* city = City();
    ASSERT_NE(city, nullptr);
    tf::GameObject* car = Find("LevelContent/Career4/EnemyCar0");
    tf::GameObject* later = Find("LevelContent/Career4/EnemyCar4");
    ASSERT_TRUE(car && later);
    EXPECT_EQ(car->GetComponent<game::EnemyShipAttack>()->Vehicle, game::VehicleType::Car);
    EXPECT_TRUE(car->transform()->Find("TargetArrow")->gameObject()->activeSelf());
    EXPECT_FALSE(later->activeSelf());
    EXPECT_EQ(Spawned("EnemyRobot90") + Spawned("EnemyAnimal91"), 0);

    float travelled = 0;
    int offRoad = 0;
    tf::Vector3 last = car->transform()->position();
    const tf::Vector3 start = last;
    float farthest = 0;
    for (int i = 0; i < int(36 / kStep); ++i) {
        Step();
        const tf::Vector3 p = car->transform()->position();
        travelled += glm::distance(p, last);
        farthest = std::max(farthest, glm::distance(p, start));
        if (!city->IsOnStreet(p)) ++offRoad;
        last = p;
    }
    EXPECT_GT(travelled, 60);
    EXPECT_GT(farthest, 15);
    EXPECT_EQ(offRoad, 0);
    // One more car every 20 s, and each spawner's first enemy on the road.
    EXPECT_TRUE(later->activeSelf());
    EXPECT_EQ(Spawned("EnemyRobot90"), 1);
    EXPECT_EQ(Spawned("EnemyAnimal91"), 1);
    for (tf::GameObject* r : world->RootObjects())
        if (r->name == "EnemyRobot90(Clone)") {
            EXPECT_TRUE(r->GetComponent<tf::NavMeshAgent>()->isOnNavMesh());
        }
    ExpectNoWarnings();
}

TEST_F(ShippedLevels, SurvivalWavesArriveFromTheSpawnersAndComeForThePlayer) {
    Play(game::LevelType::Survival, 0);
    const int first = Spawned("EnemyRobot90") + Spawned("EnemyAnimal91") + Spawned("EnemyCar90");
    EXPECT_EQ(first, 4);  // every spawner sends one at once
    auto* robotHealth = Robot()->GetComponent<game::HealthController>();
    const float full = robotHealth->CurrentHealth;
    Run(23);
    EXPECT_GE(Spawned("EnemyRobot90"), 4);
    EXPECT_GE(Spawned("EnemyAnimal91"), 2);
    int hunting = 0;
    for (tf::GameObject* r : world->RootObjects())
        if (auto* ai = r->GetComponent<game::AIController>(); ai && ai->isEnemyDetected) ++hunting;
    EXPECT_GE(hunting, 3);
    EXPECT_LT(robotHealth->CurrentHealth, full);
    ExpectNoWarnings();
}

}  // namespace
}  // namespace triform::e2e
