// The state hash follows the game's values, not only what moves: a state of Career 1 and the
// same state changed by one hit, one reward or a little stamina and nothing else give different
// hashes, and the same state gives the same hash. The change is made after the last frame, so no
// pose can have followed from it. (That two runs of one seed give the same hash is shown by the
// executable's runs in StateHashTest.)
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/StateHash.h"
#include "engine/kits/BasicBehaviour.h"
#include "game/player/FlyControllerC.h"
#include "tests/ProbeSummary.h"
#include "tests/e2e/SteppedGame.h"

namespace triform::e2e {
namespace {

class StateValues : public SteppedGame {
protected:
    // Career 1 from a fresh save: the robot walks ahead for two seconds.
    void Play() {
        FreshDataFolder();
        PlayCareerOneRepeatable();
        Input().SetAxis("Vertical", 1);
        Run(2);
        Input().SetAxis("Vertical", 0);
        Run(0.5f);
    }
    // The hash of the state as it is, then after `base` and `changed`: the pair differs by what
    // `changed` did beyond `base`.
    std::pair<tf::StateHash, tf::StateHash> Hashes(const std::function<void()>& base,
                                                   const std::function<void()>& changed) {
        base();
        const tf::StateHash before = tf::HashWorldState(*world);
        changed();
        return {before, tf::HashWorldState(*world)};
    }
};

TEST_F(StateValues, ADifferenceOnlyInHealthScoreOrStaminaGivesAnotherHash) {
    auto nothing = [] {};
    auto reward = [] { GM()->GiveReward(50); };
    struct Case {
        const char* name;
        std::function<void()> base, changed;  // the second state adds `changed` to `base`
        bool differs;
    };
    const Case cases[] = {
        {"the same play", nothing, nothing, false},
        // Values alone, changed where the game keeps them.
        {"the robot's health", nothing,
         [] { Robot()->GetComponent<game::HealthController>()->CurrentHealth -= 10; }, true},
        {"an enemy's health", nothing,
         [this] {
             CareerOneEnemies().front()->GetComponent<game::HealthController>()->CurrentHealth -=
                 10;
         },
         true},
        {"the level score", nothing, [] { game::GameManager::levelScore += 50; }, true},
        {"the coins saved", nothing, [] { tf::PlayerPrefs::SetInt("Score", 100); }, true},
        {"the robot's boost", nothing,
         [] { Robot()->GetComponent<game::FlyControllerC>()->Stamina -= 5; }, true},
        // The same through the game's own paths.
        {"one hit on the robot", nothing,
         [] { Robot()->GetComponent<game::HealthController>()->ApplyDamage(10); }, true},
        // The first reward shows the floating points in both states; the second adds score alone.
        {"one reward more", reward, reward, true},
    };
    int failures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play();
        const auto [base, h] = Hashes(c.base, c.changed);
        ASSERT_GT(base.objects, 100u) << "the level did not load";
        ASSERT_GT(base.values, 10u) << "the components added no values";
        EXPECT_EQ(h.objects, base.objects) << "the change made or removed objects";
        if (c.differs)
            EXPECT_NE(h.hash, base.hash);
        else
            EXPECT_EQ(h.hash, base.hash);
        if ((h.hash != base.hash) != c.differs || h.objects != base.objects) ++failures;
    }
    tf::test::PrintProbeSummary("state hash: game values (health, score, coins, stamina)",
                                long(std::size(cases)), failures);
}

// The animal's stamina lives in the movement manager (an engine kit): it counts too.
TEST_F(StateValues, TheAnimalsStaminaCounts) {
    tf::BasicBehaviour* manager = nullptr;
    Play();
    Tap("CanvasHUD/MainControls/TransformButtons/ToAnimal");
    ASSERT_TRUE(RunUntil([] { return GM()->C_Player == 2; }, 3)) << "no switch";
    Run(1);
    manager = GM()->Players[2].player->GetComponent<tf::BasicBehaviour>();
    ASSERT_NE(manager, nullptr);
    const tf::StateHash same = tf::HashWorldState(*world), again = tf::HashWorldState(*world);
    manager->c_Stamina -= 5;
    const tf::StateHash spent = tf::HashWorldState(*world);
    EXPECT_EQ(same.hash, again.hash);
    EXPECT_NE(same.hash, spent.hash);
}

}  // namespace
}  // namespace triform::e2e
