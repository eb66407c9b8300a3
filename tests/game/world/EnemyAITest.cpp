// Ground enemies over the real navigation mesh and physics: the idle/walk cycle, the hand-over
// from the detection sphere, following and attacking with a cool-down, loss of sight, death,
// sinking and removal.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/nav/NavAgentSystem.h"
#include "tests/game/world/EnemyFixture.h"

namespace game::test {
namespace {

class EnemyAI : public EnemyFixture {
protected:
    ~EnemyAI() override { EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0); }

    float Yaw() const { return enemy->transform()->eulerAngles().y; }
    // Cosine between the enemy's flat forward axis and the flat direction to the player.
    float Facing() const {
        tf::Vector3 f = enemy->transform()->forward();
        tf::Vector3 to = player->transform()->position() - EnemyPos();
        f.y = to.y = 0;
        return glm::dot(glm::normalize(f), glm::normalize(to));
    }
};

TEST_F(EnemyAI, StayIdleNeverWandersButStillFollowsAndAttacks) {
    AIController* ai = MakeEnemy({0, 0, 0}, [](AIController& a) {
        a.StayIdle = true;
        a.moveFreely = true;
        a.idleTime = 0.1f;
    });
    Run(5);
    EXPECT_EQ(ai->currentState(), 0);
    EXPECT_TRUE(animator->GetBool("Idle"));
    EXPECT_LT(glm::distance(EnemyPos() * tf::Vector3(1, 0, 1), tf::Vector3(0, 0, 0)), 0.05f);
    EXPECT_TRUE(agent->isStopped());

    PlacePlayer({15, 1, 0});
    ASSERT_TRUE(RunUntil([&] { return ai->isEnemyDetected; }, 0.2f));
    EXPECT_EQ(ai->currentState(), 3);
    EXPECT_TRUE(RunUntil([&] { return Shots() > 0; }, 5));
    EXPECT_LE(PlayerDistance(), 8.5f);
}

TEST_F(EnemyAI, WandersToReachablePointsAndRestsBetweenWalks) {
    AIController* ai = MakeEnemy({0, 0, 0}, [](AIController& a) {
        a.moveFreely = true;
        a.Aggressive = false;
        a.idleTime = 0.5f;
        a.walkTime = 3;
        a.MoveRadius = 30;
    });
    EXPECT_EQ(ai->currentState(), 0);
    EXPECT_TRUE(animator->GetBool("Idle"));
    ASSERT_TRUE(RunUntil([&] { return ai->currentState() == 1; }, 1));
    EXPECT_TRUE(animator->GetBool("Walk"));
    EXPECT_FALSE(animator->GetBool("Idle"));
    EXPECT_FLOAT_EQ(agent->speed, 3);
    EXPECT_NEAR(ai->destination().y, 0, 0.3f);  // on the floor
    Run(1);
    EXPECT_GT(glm::distance(EnemyPos(), tf::Vector3(0, 0, 0)), 1.5f);
    // The walk ends at its time limit (not aggressive: no arrival test), then it rests.
    ASSERT_TRUE(RunUntil([&] { return ai->currentState() == 0; }, 2.1f));
    EXPECT_TRUE(agent->isStopped());
    EXPECT_FLOAT_EQ(agent->speed, 0);
}

TEST_F(EnemyAI, AggressiveWalkEndsTenMetresShortOfItsPoint) {
    tf::Random::InitState(3);
    AIController* ai = MakeEnemy({0, 0, 0}, [](AIController& a) {
        a.moveFreely = true;
        a.idleTime = 0.1f;
        a.walkTime = 30;
        a.MoveRadius = 40;
        a.walkSpeed = 6;
    });
    ASSERT_TRUE(RunUntil([&] { return ai->currentState() == 1; }, 0.5f));
    const tf::Vector3 goal = ai->destination();
    ASSERT_GT(glm::distance(goal, EnemyPos()), 12.0f);
    Step(3);
    EXPECT_EQ(ai->currentState(), 1);  // still walking: the new walk's distance is not 0
    ASSERT_TRUE(RunUntil([&] { return ai->currentState() == 0; }, 15));
    EXPECT_NEAR(glm::distance(goal * tf::Vector3(1, 0, 1), EnemyPos() * tf::Vector3(1, 0, 1)),
                10.0f, 0.5f);
}

// Many walks begin in the same frame and their paths are handed out a few per frame: an enemy
// whose path still waits is not taken to have arrived, and walks once its turn comes.
TEST_F(EnemyAI, WalksWhosePathsWaitInTheQueueAreWalkedToTheirEnd) {
    tf::Random::InitState(5);
    tf::NavAgentSystem::Of(tf::World::Current()).SetPathBudget(1);
    // Made under an inactive holder, so that all of them start, and end their idle pause, in
    // the same frame.
    tf::GameObject* holder = tf::GameObject::Create("Holder");
    holder->SetActive(false);
    std::vector<AIController*> ais;
    for (int i = 0; i < 6; ++i)
        ais.push_back(MakeEnemy({-25.0f + 10.0f * float(i), 0, 0}, [&](AIController& a) {
            a.moveFreely = true;
            a.idleTime = 0.5f;
            a.walkTime = 30;
            a.MoveRadius = 40;
            a.transform()->SetParent(holder->transform());
        }));
    holder->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return ais[0]->currentState() == 1; }, 1));
    // Those whose point lies more than 10 m away walk on (a nearer one has arrived at once).
    std::vector<AIController*> far;
    std::vector<tf::NavMeshAgent*> agents;
    for (AIController* ai : ais)
        if (ai->currentState() == 1 &&
            glm::distance(ai->destination(), ai->transform()->position()) > 12.0f) {
            far.push_back(ai);
            agents.push_back(ai->GetComponent<tf::NavMeshAgent>());
        }
    ASSERT_GE(far.size(), 4u);
    ais = far;
    // One path per frame: the last one waits several frames, every enemy keeps walking.
    int waited = 0;
    for (int frame = 0; frame < 8; ++frame) {
        Step();
        for (size_t i = 0; i < ais.size(); ++i) {
            EXPECT_EQ(ais[i]->currentState(), 1) << "enemy " << i << ", frame " << frame;
            if (agents[i]->pathPending()) ++waited;
        }
    }
    EXPECT_GE(waited, 3 + 2 + 1);
    Run(1);
    for (size_t i = 0; i < ais.size(); ++i) {
        EXPECT_EQ(ais[i]->currentState(), 1) << "enemy " << i;
        EXPECT_GT(glm::length(agents[i]->velocity()), 1.0f) << "enemy " << i;
    }
}

TEST_F(EnemyAI, UnreachablePointsAreCountedAcrossWalks) {
    // In the pit nearly every sampled point lies on the plateau above it: no path gets there.
    tf::Random::InitState(7);
    AIController* ai = MakeEnemy(kPit, [](AIController& a) {
        a.moveFreely = true;
        a.Aggressive = false;
        a.idleTime = 0.5f;
        a.walkTime = 0.3f;
    });
    ASSERT_TRUE(RunUntil([&] { return ai->unreachableCount() == 9; }, 1));
    EXPECT_EQ(ai->currentState(), 0);
    EXPECT_NEAR(ai->destination().y, 3, 0.5f);
    EXPECT_LE(ai->countdown(), 0);  // each failure leaves the timer expired: retried next frame
    // A walk on the open floor succeeds without resetting the count.
    agent->Warp({0, 0, 0});
    Step();
    EXPECT_EQ(ai->currentState(), 1);
    EXPECT_EQ(ai->unreachableCount(), 9);
    // Back in the pit after the walk: one more failure is the tenth, which re-arms the rest.
    ASSERT_TRUE(RunUntil([&] { return ai->currentState() == 0; }, 0.4f));
    agent->Warp(kPit);
    ASSERT_TRUE(RunUntil([&] { return ai->unreachableCount() == 0; }, 0.6f));
    EXPECT_EQ(ai->currentState(), 0);
    EXPECT_NEAR(ai->countdown(), 0.5f, 0.03f);
}

TEST_F(EnemyAI, NonAggressiveEnemyTakesTheHandOverButNeverEngages) {
    AIController* ai = MakeEnemy({0, 0, 0}, [](AIController& a) {
        a.Aggressive = false;
        a.RoboSounds.emplace_back("alert", tf::AudioClip::Silence("alert", 1));
    });
    PlacePlayer({15, 1, 0});
    ASSERT_TRUE(RunUntil([&] { return ai->isEnemyDetected; }, 0.2f));
    EXPECT_EQ(ai->currentState(), 3);
    EXPECT_TRUE(animator->GetBool("Follow"));
    EXPECT_TRUE(agent->isStopped());
    EXPECT_TRUE(source->isPlaying());
    const tf::Vector3 at = EnemyPos();
    PlacePlayer({5, 1, 0});
    Run(3);
    EXPECT_LT(glm::distance(EnemyPos(), at), 0.05f);
    EXPECT_EQ(Shots(), 0);
    PlacePlayer({0, 1, 150});
    Run(0.5f);
    EXPECT_TRUE(ai->leftCollider);
    EXPECT_TRUE(ai->isEnemyDetected);  // no loss of sight either
}

TEST_F(EnemyAI, FrozenEnemyRefusesDetectionButNotesTheExit) {
    AIController* ai = MakeEnemy({0, 0, 0}, [](AIController& a) { a.FreezeAll = true; });
    PlacePlayer({15, 1, 0});
    Run(1);
    EXPECT_FALSE(ai->isEnemyDetected);
    EXPECT_FALSE(ai->leftCollider);
    PlacePlayer({0, 1, 150});
    Run(0.2f);
    EXPECT_TRUE(ai->leftCollider);
    EXPECT_FALSE(ai->isEnemyDetected);
    EXPECT_EQ(ai->currentState(), 0);
    EXPECT_EQ(Shots(), 0);
}

TEST_F(EnemyAI, FollowsFiresWithCoolDownAndLosesSightFarAway) {
    AIController* ai = MakeEnemy({0, 0, 0}, [](AIController& a) { a.LostSightDistance = 40; });
    PlacePlayer({18, 1, 0});
    ASSERT_TRUE(RunUntil([&] { return ai->following(); }, 0.2f));
    Run(0.5f);
    EXPECT_GT(EnemyPos().x, 1.0f);  // stepping towards the player
    EXPECT_GT(Facing(), 0.99f);
    ASSERT_TRUE(RunUntil([&] { return Shots() == 1; }, 5));
    EXPECT_LE(PlayerDistance(), 8.5f);
    EXPECT_TRUE(ai->attacking());
    EXPECT_TRUE(animator->GetBool("Idle"));  // the firing moment shows the idle pose
    // The cool-down (1 s from the firing moment) holds the next shot back.
    EXPECT_FALSE(RunUntil([&] { return Shots() == 2; }, 0.9f));
    EXPECT_TRUE(RunUntil([&] { return Shots() == 2; }, 0.4f));
    // Out of the sphere, then past the sight distance: forgotten, back to idle.
    PlacePlayer({60, 1, 0});
    ASSERT_TRUE(RunUntil([&] { return !ai->isEnemyDetected; }, 0.5f));
    EXPECT_FALSE(ai->leftCollider);
    EXPECT_EQ(ai->currentState(), 0);
}

TEST_F(EnemyAI, DeadZoneOnlyTurnsTowardsThePlayer) {
    AIController* ai = MakeEnemy({0, 0, 0}, [](AIController&) {});
    PlacePlayer({6, 1, 0});
    ASSERT_TRUE(RunUntil([&] { return Shots() == 1; }, 2));
    // Between the attack distance (8) and 5 beyond it: turn, no step.
    PlacePlayer({0, 1, 11});
    ASSERT_TRUE(RunUntil([&] { return !ai->attacking(); }, 1.2f));
    const tf::Vector3 at = EnemyPos();
    Run(1);
    EXPECT_LT(glm::distance(EnemyPos() * tf::Vector3(1, 0, 1), at * tf::Vector3(1, 0, 1)), 0.05f);
    EXPECT_GT(Facing(), 0.99f);
    EXPECT_FALSE(ai->following());
    // Past the band the enemy follows again.
    PlacePlayer({0, 1, 16});
    Run(0.5f);
    EXPECT_TRUE(ai->following());
    EXPECT_GT(EnemyPos().z, at.z + 1);
}

TEST_F(EnemyAI, ZeroDelayAttackFiresEveryFrame) {
    AIController* ai = MakeEnemy(
        {0, 0, 0}, [](AIController& a) { a.Attacks[0].attackDelay = 0; }, 0.0f);
    PlacePlayer({5, 1, 0});
    ASSERT_TRUE(RunUntil([&] { return Shots() > 0; }, 0.5f));
    const int first = Shots();
    Step(10);
    EXPECT_EQ(Shots(), first + 10);
    EXPECT_TRUE(ai->isEnemyDetected);
}

TEST_F(EnemyAI, ReentryDuringCoolDownIsAttackedWhenItEnds) {
    AIController* ai = MakeEnemy(
        {0, 0, 0}, [](AIController& a) { a.Attacks[0].attackDelay = 2; }, 0.0f);
    PlacePlayer({5, 1, 0});
    ASSERT_TRUE(RunUntil([&] { return Shots() == 1; }, 0.5f));
    const float firedAt = tf::Time::time();
    PlacePlayer({30, 1, 0});  // out of the sphere, within sight
    Run(0.5f);
    EXPECT_TRUE(ai->leftCollider);
    PlacePlayer({5, 1, 0});
    ASSERT_TRUE(RunUntil([&] { return Shots() == 2; }, 2));
    EXPECT_NEAR(tf::Time::time() - firedAt, 2.0f, 0.1f);
    EXPECT_TRUE(ai->isEnemyDetected);
}

TEST_F(EnemyAI, PlayersDeathIsNoticedAtTheNextFiringMomentForGood) {
    AIController* ai = MakeEnemy(
        {0, 0, 0}, [](AIController& a) { a.Attacks[0].attackDelay = 0.5f; }, 0.0f);
    PlacePlayer({5, 1, 0});
    ASSERT_TRUE(RunUntil([&] { return Shots() == 1; }, 0.5f));
    playerHealth->isDead = true;
    EXPECT_FALSE(ai->playerDied());
    ASSERT_TRUE(RunUntil([&] { return Shots() == 2; }, 0.7f));
    EXPECT_TRUE(ai->playerDied());
    EXPECT_EQ(ai->currentState(), 0);
    playerHealth->isDead = false;
    Run(2);
    EXPECT_EQ(Shots(), 2);
}

TEST_F(EnemyAI, EnemyWithoutAttacksNeverFires) {
    AIController* ai = MakeEnemy({0, 0, 0}, [](AIController& a) { a.Attacks.clear(); });
    PlacePlayer({12, 1, 0});
    Run(3);
    EXPECT_TRUE(ai->isEnemyDetected);
    EXPECT_FALSE(ai->attacking());
    EXPECT_EQ(Shots(), 0);
    EXPECT_LE(PlayerDistance(), 8.5f);
}

// A dead enemy leaves the minimap at once; one without a marker dies as well, silently.
TEST_F(EnemyAI, DeathTakesTheMinimapMarkerDown) {
    for (bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked" : "unmarked");
        tf::MinimapMarker* marker = nullptr;
        AIController* ai = MakeEnemy({float(marked) * 10, 0, 0}, [&](AIController& a) {
            if (marked) marker = a.gameObject()->AddComponent<tf::MinimapMarker>();
        });
        if (marker) {
            EXPECT_TRUE(marker->shown());
            Run(0.5f);
            EXPECT_TRUE(marker->shown());  // the living enemy keeps it
        }
        ai->Kill_Enemy();
        EXPECT_TRUE(ai->dead());
        if (marker) {
            EXPECT_FALSE(marker->isActive);
            EXPECT_TRUE(marker->hidden());
            EXPECT_FALSE(marker->shown());
        }
    }
}

struct SinkCase {
    const char* name;
    float offset;   // AgentOffset
    float removal;  // seconds from the kill to removal
};

class EnemySinking : public EnemyAI, public ::testing::WithParamInterface<SinkCase> {};

TEST_P(EnemySinking, DeadEnemySinksAndIsRemovedOnTime) {
    const SinkCase& c = GetParam();
    AIController* ai = MakeEnemy({0, c.offset, 0}, [&](AIController& a) {
        a.AgentOffset = c.offset;
        a.DeathSoundClip = {"death", tf::AudioClip::Silence("death", 1)};
    });
    playerHealth->RewardPoints = 0;
    auto* health = enemy->AddComponent<HealthController>();
    health->RewardPoints = 75;
    health->OnDead.AddListener([ai] { ai->Kill_Enemy(); });
    Step();
    EXPECT_NEAR(agent->baseOffset, c.offset, 1e-4f);
    health->ApplyDamage(1000);
    EXPECT_TRUE(ai->dead());
    EXPECT_TRUE(ai->FreezeAll);
    EXPECT_FALSE(detectorSphere->enabled());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(GameManager::levelScore, 75);
    ai->Kill_Enemy();  // a second report of the same death changes nothing
    EXPECT_EQ(GameManager::levelScore, 75);
    if (c.offset > 0) {
        Run(0.2f);
        EXPECT_NEAR(agent->baseOffset, c.offset - 2, 0.05f);
    }
    const float killedAt = tf::Time::time() - (c.offset > 0 ? 0.2f : 0);
    ASSERT_TRUE(RunUntil([&] { return !enemy; }, 7));
    EXPECT_NEAR(tf::Time::time() - killedAt, c.removal, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(EnemyAI, EnemySinking,
                         ::testing::Values(SinkCase{"OnTheMesh", 0, 5},
                                           SinkCase{"RaisedSinksThenGoes", 5, 3},
                                           SinkCase{"TooHighToSinkInTime", 40, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
