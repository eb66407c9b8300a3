// Fighting in the shipped game: the robot shoots the first enemy of Career 1 through the
// on-screen Fire button until it dies and the level scores its reward, and a power attack's
// button darkens while it cools and refills.
#include <cmath>

#include "engine/audio/SoundEffects.h"
#include "engine/input/OnScreenControls.h"
#include "game/combat/HealthController.h"
#include "game/combat/ProjectileController.h"
#include "game/world/AIController.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

class ShippedCombat : public ShippedGame {
protected:
    game::HealthController* Enemy(const std::string& name) {
        tf::GameObject* g = Find("LevelContent/Career1/" + name);
        return g ? g->GetComponent<game::HealthController>() : nullptr;
    }
    // Turns the robot straight at `target`, as a player lines up a shot with the stick.
    void Face(const tf::Transform& target) {
        tf::Transform* r = GM()->Players[0].player->transform();
        const tf::Vector3 d = target.position() - r->position();
        r->SetEulerAngles({0, glm::degrees(std::atan2(d.x, d.z)), 0});
    }
};

TEST_F(ShippedCombat, TheRobotShootsAnEnemyDeadAndTheLevelScoresItsReward) {
    PlayCareerOne();
    game::HealthController* enemy = Enemy("EnemyRobot0");
    ASSERT_NE(enemy, nullptr);
    ASSERT_TRUE(enemy->gameObject()->activeInHierarchy());
    const int scoreBefore = game::GameManager::levelScore;
    const float full = enemy->CurrentHealth;
    bool fell = false;
    for (int shot = 0; shot < 20 && !enemy->isDead; ++shot) {
        Face(*enemy->transform());
        Tap(std::string(kRobotControls) + "/Fire");
        Run(0.5f);
        if (enemy->CurrentHealth < full) fell = true;
    }
    EXPECT_TRUE(fell);
    EXPECT_TRUE(enemy->isDead);
    EXPECT_TRUE(enemy->GetComponent<game::AIController>()->dead());
    EXPECT_EQ(game::GameManager::levelScore, scoreBefore + enemy->RewardPoints);
    EXPECT_EQ(enemy->RewardPoints, 200);
    EXPECT_FALSE(Enemy("EnemyRobot1")->isDead);  // the bolts stopped at the first enemy
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0);
    EXPECT_EQ(ParameterWarnings(), 0);
}

TEST_F(ShippedCombat, AMissileAttackDarkensItsButtonWhileItCoolsAndRefills) {
    PlayCareerOne();
    tf::GameObject* robot = GM()->Players[0].player.get();
    auto* pc = robot->GetComponent<game::ProjectileController>();
    ASSERT_NE(pc, nullptr);
    const std::string button = std::string(kRobotControls) + "/Missile";
    auto* fill = Get(button + "/Fill")->GetComponent<tf::Image>();
    auto* vb = Get(button)->GetComponent<tf::VirtualButton>();
    ASSERT_TRUE(fill && vb);
    EXPECT_EQ(fill->fillAmount, 1);
    Tap(button);
    EXPECT_TRUE(pc->inPowerAttack);  // immune until the animation fires the missiles
    Run(0.5f);
    EXPECT_FALSE(pc->inPowerAttack);
    EXPECT_LT(fill->fillAmount, 0.2f);
    EXPECT_FALSE(vb->pressBindingEnabled());
    Tap(button);  // ignored while cooling
    EXPECT_FALSE(pc->inPowerAttack);
    Run(4);
    EXPECT_EQ(fill->fillAmount, 1);
    EXPECT_TRUE(vb->pressBindingEnabled());
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0);
}

// Each of the robot's power attacks plays through its animation, its events, effects and sounds
// without a warning; and every named effect of the scene's sound-effect player has its clip.
TEST_F(ShippedCombat, EveryPowerAttackAndEverySoundEffectPlaysCleanly) {
    for (const char* attack : {"Missile", "Power", "Power2"}) {
        SCOPED_TRACE(attack);
        PlayCareerOne();
        Tap(std::string(kRobotControls) + "/" + attack);
        Run(3);
        EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0)
            << ::testing::PrintToString(log.Lines(tf::LogLevel::Warning));
        log.Clear();
    }
    tf::SoundEffects* sfx = tf::SoundEffects::current();
    ASSERT_NE(sfx, nullptr);
    for (const tf::SoundEffect& e : sfx->effects) EXPECT_TRUE(sfx->Play(e.name)) << e.name;
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0)
        << ::testing::PrintToString(log.Lines(tf::LogLevel::Warning));
}

}  // namespace
}  // namespace triform::e2e
