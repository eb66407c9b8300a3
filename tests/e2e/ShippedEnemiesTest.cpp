// The enemies of the shipped Career 1: they wander the streets, detect the robot when it comes
// near, shoot it (its health falls) and die from its shots; the level scores their rewards and
// the dead sink and are removed.
#include <algorithm>
#include <cmath>

#include "engine/kits/OrbitCameraRig.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/combat/HealthController.h"
#include "game/world/AIController.h"
#include "game/world/EnemyHealthBar.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

class ShippedEnemies : public ShippedGame {
protected:
    void Face(const tf::Transform& target) { FaceRobotTowards(target.position()); }
};

TEST_F(ShippedEnemies, CareerOneEnemiesWanderDetectAttackAndDieFromTheRobotsShots) {
    PlayCareerOne();
    ASSERT_TRUE(tf::NavMesh::current());
    const std::vector<game::AIController*> enemies = CareerOneEnemies();
    ASSERT_EQ(enemies.size(), 5u);
    int reward = 0;
    for (auto* ai : enemies) {
        ASSERT_TRUE(ai->GetComponent<tf::NavMeshAgent>()->isOnNavMesh()) << ai->gameObject()->name;
        reward += ai->GetComponent<game::HealthController>()->RewardPoints;
    }
    EXPECT_EQ(reward, GM()->PointsToGain);

    // They wander on their own, before the robot comes near.
    std::vector<tf::Vector3> start;
    for (auto* ai : enemies) start.push_back(ai->transform()->position());
    bool walked = false;
    for (int i = 0; i < 8 * 60 && !walked; ++i) {
        Step();
        for (auto* ai : enemies) walked = walked || ai->currentState() == 1;
    }
    EXPECT_TRUE(walked);
    Run(2);
    int moved = 0;
    for (size_t i = 0; i < enemies.size(); ++i)
        if (glm::distance(enemies[i]->transform()->position(), start[i]) > 1) ++moved;
    EXPECT_GE(moved, 2);

    // The robot walks up the street until the first enemy notices it.
    game::AIController* first = enemies[0];
    tf::Ref<tf::GameObject> firstObject = first->gameObject();
    auto* robotHealth = Robot()->GetComponent<game::HealthController>();
    const float fullHealth = robotHealth->CurrentHealth;
    Face(*first->transform());
    Input().SetAxis("Vertical", 1);
    ASSERT_TRUE(RunUntil([&] { return first->isEnemyDetected; }, 15));
    Input().SetAxis("Vertical", 0);
    EXPECT_EQ(first->currentState(), 3);
    // It closes in and shoots: the robot's health falls.
    ASSERT_TRUE(RunUntil([&] { return robotHealth->CurrentHealth < fullHealth; }, 10));

    // The robot shoots back until it dies; the level scores its reward.
    const int scoreBefore = game::GameManager::levelScore;
    auto* firstHealth = first->GetComponent<game::HealthController>();
    auto* agent = first->GetComponent<tf::NavMeshAgent>();
    tf::GameObject* bar = Find("LevelContent/Career1/" + firstObject->name + "/HealthBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->activeSelf());  // shown from the first hit on
    float barFill = 1;
    for (int shot = 0; shot < 30 && !first->dead(); ++shot) {
        Face(*first->transform());
        Tap(std::string(kRobotControls) + "/Fire");
        Run(0.4f);
        if (bar->activeSelf())
            barFill = std::min(barFill, bar->GetComponent<game::EnemyHealthBar>()->fillAmount());
    }
    EXPECT_LT(barFill, 1);
    ASSERT_TRUE(first->dead());
    EXPECT_TRUE(firstHealth->isDead);
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_EQ(game::GameManager::levelScore, scoreBefore + firstHealth->RewardPoints);
    // The hovering robot sinks to the street, then goes.
    EXPECT_TRUE(RunUntil([&] { return agent->baseOffset <= 0; }, 0.5f));
    EXPECT_TRUE(firstObject);
    EXPECT_TRUE(RunUntil([&] { return !firstObject; }, 3));

    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0)
        << ::testing::PrintToString(log.Lines(tf::LogLevel::Warning));
    EXPECT_EQ(ParameterWarnings(), 0);
}

// Five rewards of 200 make Career 1's goal: the robot walks up to each enemy in turn and shoots
// it dead, and the level is won.
TEST_F(ShippedEnemies, DefeatingEveryEnemyOfCareerOneWinsTheLevel) {
    PlayCareerOne();
    const std::vector<game::AIController*> enemies = CareerOneEnemies();
    ASSERT_EQ(enemies.size(), 5u);
    std::vector<tf::Ref<tf::GameObject>> targets;
    for (game::AIController* ai : enemies) targets.push_back(ai->gameObject());
    // The aim assist may steer a shot to another enemy nearer the screen's centre: one that fell
    // that way is not walked to.
    for (const tf::Ref<tf::GameObject>& target : targets) {
        if (!target) continue;
        auto* ai = target->GetComponent<game::AIController>();
        if (ai->dead()) continue;
        SCOPED_TRACE(target->name);
        Face(*ai->transform());
        Input().SetAxis("Vertical", 1);
        RunUntil(
            [&] {
                if (!target) return true;
                Face(*target->transform());
                return glm::distance(target->transform()->position(),
                                     Robot()->transform()->position()) < 16;
            },
            30);
        Input().SetAxis("Vertical", 0);
        for (int shot = 0; shot < 40 && target && !ai->dead(); ++shot) {
            Face(*target->transform());
            Tap(std::string(kRobotControls) + "/Fire");
            Run(0.4f);
        }
        ASSERT_TRUE(!target || ai->dead());
    }
    EXPECT_EQ(game::GameManager::levelScore, 1000);
    EXPECT_FALSE(Robot()->GetComponent<game::HealthController>()->isDead);
    EXPECT_TRUE(game::GameManager::levelUpInProgress);
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0)
        << ::testing::PrintToString(log.Lines(tf::LogLevel::Warning));
}

}  // namespace
}  // namespace triform::e2e
