// What the shipped clips' events do does not depend on the frame time: a ground enemy of Career 1
// engaging a robot that stands still fires as many shots over the same game time at every frame
// time from 1/120 to 1/20 s, the transformation show shakes the camera three times and hands
// over once, and a walking form's footsteps keep the walk's beat.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Methods.h"
#include "game/combat/HealthController.h"
#include "game/player/PlayerTransformation.h"
#include "tests/ProbeSummary.h"
#include "tests/e2e/SteppedGame.h"

namespace triform::e2e {
namespace {

// Counts the clip events delivered to its object, by method name, next to the object's own
// receivers.
class EventTally : public tf::Behaviour {
    TF_COMPONENT(EventTally)
public:
    std::map<std::string, int> heard;
    void OnAttack(int) { ++heard["OnAttack"]; }
    void ShakeCamera() { ++heard["ShakeCamera"]; }
    void TransformNow() { ++heard["TransformNow"]; }
    void Footstep() { ++heard["Footstep"]; }
    static void BindAll() {
        tf::MethodRegistry::Bind<EventTally>("OnAttack", &EventTally::OnAttack);
        tf::MethodRegistry::Bind<EventTally>("ShakeCamera", &EventTally::ShakeCamera);
        tf::MethodRegistry::Bind<EventTally>("TransformNow", &EventTally::TransformNow);
        tf::MethodRegistry::Bind<EventTally>("Footstep", &EventTally::Footstep);
    }
};

struct FrameTime {
    const char* name;
    float step;
};
// 1/60 s first: the others are held to its counts.
const FrameTime kFrameTimes[] = {
    {"1/60 s", 1.0f / 60}, {"1/120 s", 1.0f / 120}, {"1/45 s", 1.0f / 45},
    {"1/30 s", 1.0f / 30}, {"1/25 s", 1.0f / 25},   {"1/20 s", 1.0f / 20},
};

class ShippedClipEvents : public SteppedGame {
protected:
    void SetUp() override {
        SteppedGame::SetUp();
        EventTally::BindAll();
    }
    // Runs `seconds` of game time at frames of `step`, calling `each` after every frame.
    template <class Each>
    void RunAt(float step, float seconds, Each&& each) {
        schedule = {"case", step};
        RunScheduled(
            seconds, [] { return false; },
            [&] {
                each();
                return true;
            });
    }

    // Shots of Career 1's ground enemy `index` over `seconds` of game time from the moment it
    // notices the robot; the robot walks up to it at 1/60 s frames, then stands and cannot die.
    int ShotsOf(size_t index, float step, float seconds) {
        FreshDataFolder();
        PlayCareerOneRepeatable();
        const std::vector<game::AIController*> enemies = CareerOneEnemies();
        EXPECT_GT(enemies.size(), index);
        if (enemies.size() <= index) return -1;
        game::AIController* ai = enemies[index];
        auto* tally = ai->gameObject()->AddComponent<EventTally>();
        auto* health = Robot()->GetComponent<game::HealthController>();
        Input().SetAxis("Vertical", 1);
        schedule = {"walk", kStep};
        RunScheduled(
            30, [] { return false; },
            [&] {
                FaceRobotTowards(ai->transform()->position());
                return !ai->isEnemyDetected;
            });
        Input().SetAxis("Vertical", 0);
        EXPECT_TRUE(ai->isEnemyDetected) << ai->gameObject()->name << " never noticed the robot";
        tally->heard.clear();
        RunAt(step, seconds, [&] { health->CurrentHealth = health->MaxHealth; });
        EXPECT_FALSE(ai->dead());
        return tally->heard["OnAttack"];
    }
};

// One robot and one big cat of Career 1, each over 20 s of game time.
TEST_F(ShippedClipEvents, AGroundEnemyFiresAsOftenAtEveryFrameTime) {
    const size_t kEnemies[] = {0, 2};
    long trials = 0, failures = 0;
    for (size_t enemy : kEnemies) {
        int atSixty = -1;
        for (const FrameTime& f : kFrameTimes) {
            SCOPED_TRACE("enemy " + std::to_string(enemy) + " at " + f.name);
            const int shots = ShotsOf(enemy, f.step, 20);
            if (atSixty < 0) {
                atSixty = shots;
                // 20 s of a cycle of wind-up and cool-down of 1.5 to 2.3 s.
                EXPECT_GE(shots, 7);
                EXPECT_LE(shots, 14);
            }
            ++trials;
            const bool same = shots >= 0 && std::abs(shots - atSixty) <= 1;
            EXPECT_TRUE(same) << shots << " shots against " << atSixty << " at 1/60 s";
            if (!same) ++failures;
        }
    }
    tf::test::PrintProbeSummary("enemy fire rate: same at 1/30, 1/60, 1/120 s", trials, failures);
}

// The robot-to-vehicle show: three shakes and one hand-over whatever the frame time.
TEST_F(ShippedClipEvents, TheTransformationShowsEventsFireOnceEach) {
    for (const FrameTime& f : kFrameTimes) {
        SCOPED_TRACE(f.name);
        FreshDataFolder();
        PlayCareerOneRepeatable();
        game::PlayerTransformation* pt = game::PlayerTransformation::ins.get();
        ASSERT_NE(pt, nullptr);
        ASSERT_TRUE(pt->RoboToVehicle);
        auto* tally = pt->RoboToVehicle->gameObject()->AddComponent<EventTally>();
        Tap("CanvasHUD/MainControls/TransformButtons/ToVehicle");
        RunAt(f.step, 3, [] {});
        EXPECT_EQ(GM()->C_Player, 1) << "the show never handed over";
        EXPECT_EQ(tally->heard["ShakeCamera"], 3);
        EXPECT_EQ(tally->heard["TransformNow"], 1);
    }
}

// The robot walks straight on for 10 s: its walk clip steps twice a loop.
TEST_F(ShippedClipEvents, FootstepsKeepTheWalksBeatAtEveryFrameTime) {
    int atSixty = -1;
    for (const FrameTime& f : kFrameTimes) {
        SCOPED_TRACE(f.name);
        FreshDataFolder();
        PlayCareerOneRepeatable();
        auto* tally = Robot()->AddComponent<EventTally>();
        Input().SetAxis("Vertical", 1);
        RunAt(f.step, 10, [] {});
        Input().SetAxis("Vertical", 0);
        const int steps = tally->heard["Footstep"];
        if (atSixty < 0) {
            atSixty = steps;
            EXPECT_GE(steps, 10) << "the robot hardly stepped";
        }
        EXPECT_LE(std::abs(steps - atSixty), 1) << steps << " steps against " << atSixty;
    }
}

}  // namespace
}  // namespace triform::e2e
