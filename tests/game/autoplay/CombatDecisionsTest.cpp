// The bot's fighting decisions, each from a made-up look at the screen: it shoots what the
// crosshair sits on, picks the power attack that fits, looks after itself when low on health,
// flies up to craft (and to whatever hits it unseen), keeps to one enemy mark, holds its ground
// where the level asks it to outlast the waves, steps round what blocks its way, and its flight
// keys bring it to the height wanted.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "engine/input/InputFrame.h"
#include "engine/input/KeyCodes.h"
#include "engine/input/ScriptedInput.h"
#include "game/autoplay/CombatStyle.h"
#include "game/autoplay/CombatTactics.h"
#include "game/autoplay/FlightDriver.h"
#include "game/autoplay/Hands.h"
#include "game/autoplay/StuckWatch.h"

namespace game::autoplay {
namespace {

using namespace attack_keys;

SeenFoe Foe(tf::Vector3 at, tf::Vector2 screen, const tf::Vector3& self = {0, 0, 0}) {
    SeenFoe f;
    f.position = at;
    f.screen = screen;
    f.distance = glm::distance(at, self);
    return f;
}

Blip EnemyMark(tf::Vector3 at) {
    Blip b;
    b.position = at;
    b.color = {0.94f, 0.23f, 0.2f, 1};
    return b;
}

Sight Standing(double time = 1, float health = 1) {
    Sight s;
    s.time = time;
    s.hasSelf = true;
    s.health = health;
    s.form = 0;
    return s;
}

TEST(CombatTactics, TheCrosshairIsOnAFoeOnlyNearItsMiddleOnScreen) {
    struct Case {
        const char* what;
        std::optional<tf::Vector2> crosshair;
        int foe;  // index into the foes, -1: none
    };
    const Case cases[] = {
        {"right on the near one", tf::Vector2(900, 500), 0},
        {"a little off the far one", tf::Vector2(1330, 420), 1},
        {"between them, near neither", tf::Vector2(1120, 200), -1},
        {"no crosshair shown", std::nullopt, -1},
    };
    Sight s = Standing();
    s.foes = {Foe({-2, 1, 10}, {900, 500}), Foe({8, 1, 30}, {1300, 400})};
    CombatTactics t;
    for (const Case& c : cases) {
        s.crosshair = c.crosshair;
        const SeenFoe* f = t.FoeUnderCrosshair(s);
        EXPECT_EQ(f ? int(f - s.foes.data()) : -1, c.foe) << c.what;
    }
}

TEST(CombatTactics, PicksThePowerAttackThatFitsTheFoeAmongThoseShownReady) {
    struct Case {
        const char* what;
        std::vector<int> ready;
        tf::Vector3 foe;
        std::optional<int> use;
    };
    const Case cases[] = {
        {"close on the street: the blast", {kMissile, kBlast, kCluster}, {0, 1, 5}, kBlast},
        {"a little farther: the bomb", {kMissile, kBlast, kCluster}, {0, 1, 12}, kCluster},
        {"far: missiles", {kMissile, kBlast, kCluster}, {0, 1, 40}, kMissile},
        {"close but the blast cooling down", {kMissile, kCluster}, {0, 1, 5}, kMissile},
        {"a craft close by: missiles, never the blast", {kMissile, kBlast}, {0, 16, 3}, kMissile},
        {"a craft and only the bomb ready", {kCluster}, {0, 16, 8}, std::nullopt},
        {"beyond the missiles' reach", {kMissile}, {0, 1, 90}, std::nullopt},
        {"nothing ready", {}, {0, 1, 5}, std::nullopt},
    };
    CombatTactics t;
    for (const Case& c : cases)
        EXPECT_EQ(t.ChoosePower(c.ready, Foe(c.foe, {960, 540})), c.use) << c.what;
}

TEST(CombatTactics, LowOnHealthItFetchesHealthInViewOrBacksAwayFromFoesClose) {
    struct Case {
        const char* what;
        float health;
        std::vector<tf::Vector3> foes;
        std::vector<float> healthAt;  // distances of health pickups in view
        Stance stance;
    };
    const Case cases[] = {
        {"healthy among foes", 0.9f, {{0, 1, 5}}, {10}, Stance::Fight},
        {"low, health in view", 0.3f, {{0, 1, 5}}, {10}, Stance::Heal},
        {"low, health too far to be worth it", 0.3f, {{0, 1, 5}}, {80}, Stance::Retreat},
        {"low, foes close, no health", 0.3f, {{0, 1, 5}}, {}, Stance::Retreat},
        {"low, foes only far off", 0.3f, {{0, 1, 60}}, {}, Stance::Fight},
    };
    CombatTactics t;
    for (const Case& c : cases) {
        Sight s = Standing(1, c.health);
        for (const tf::Vector3& f : c.foes) s.foes.push_back(Foe(f, {960, 540}));
        for (float d : c.healthAt) {
            SeenPickup p;
            p.kind = PickupKind::Heal;
            p.position = {d, 0, 0};
            p.distance = d;
            s.pickups.push_back(p);
        }
        EXPECT_EQ(t.ChooseStance(s), c.stance) << c.what;
    }
    // Backing away goes from the foes' middle.
    Sight s = Standing();
    s.foes = {Foe({4, 1, 0}, {}), Foe({0, 1, 4}, {})};
    const tf::Vector3 away = CombatTactics::AwayFrom(s, 10);
    EXPECT_LT(away.x, -5);
    EXPECT_LT(away.z, -5);
}

TEST(CombatStyle, ShootsWhatTheCrosshairSitsOnWhicheverWayItFaces) {
    CombatStyle style;
    Sight s = Standing();
    s.foes = {Foe({0, 1, 30}, {960, 400}), Foe({20, 1, -5}, {1800, 600})};
    s.crosshair = tf::Vector2(1790, 610);
    s.readyAttacks = {kMissile};
    const Intent in = style.Decide(s);
    EXPECT_TRUE(in.onTarget);
    EXPECT_EQ(in.power, kMissile) << "the one under the crosshair is 20 m off";
    s.crosshair.reset();
    EXPECT_FALSE(style.Decide(s).onTarget);
}

TEST(CombatStyle, FliesUpToACraftInViewAndToWhatHitsItUnseen) {
    {
        CombatStyle style;
        Sight s = Standing();
        s.foes = {Foe({10, 17, 20}, {1200, 100})};
        const Intent in = style.Decide(s);
        EXPECT_TRUE(in.takeOff);
        EXPECT_FLOAT_EQ(in.altitude, 17);
        ASSERT_TRUE(in.face);
        EXPECT_EQ(*in.face, tf::Vector3(10, 17, 20));
        // Gone from view, it stays up a while to find the craft again, then comes down.
        Sight later = Standing(1 + style.stayAloft - 1);
        EXPECT_TRUE(style.Decide(later).takeOff);
        later.time = 1 + style.stayAloft + 0.5;
        EXPECT_FALSE(style.Decide(later).takeOff);
    }
    {
        CombatStyle style;
        EXPECT_FALSE(style.Decide(Standing(1, 1.0f)).takeOff);
        Sight hit = Standing(1.2, 0.9f);
        EXPECT_TRUE(style.Decide(hit).takeOff) << "hit with nothing in view";
        EXPECT_FLOAT_EQ(style.Decide(hit).altitude, style.lookUpHeight);
    }
    {
        CombatStyle style;
        EXPECT_FALSE(style.Decide(Standing(1, 1.0f)).takeOff);
        Sight hit = Standing(1.2, 0.9f);
        hit.foes = {Foe({0, 1, 10}, {960, 540})};
        EXPECT_FALSE(style.Decide(hit).takeOff) << "hit by what it sees on the street";
    }
}

TEST(CombatStyle, KeepsToTheMarkItFollowsUntilAnotherIsMuchNearer) {
    CombatStyle style;
    Sight s = Standing();
    // Two marks of circling craft at nearly the same distance take turns at being the nearest.
    const tf::Vector3 west(-50, 0, 0), east(50, 0, 0);
    s.blips = {EnemyMark(west - tf::Vector3(1, 0, 0)), EnemyMark(east)};
    ASSERT_TRUE(style.Decide(s).goTo);
    EXPECT_EQ(*style.Decide(s).goTo, east);
    // The west one comes nearer now and then; the east one moves on a little.
    for (float shift : {2.0f, -1.0f, 3.0f, 1.0f}) {
        s.blips = {EnemyMark(west + tf::Vector3(shift, 0, 0)),
                   EnemyMark(east + tf::Vector3(0, 0, shift))};
        EXPECT_EQ(style.Decide(s).goTo->x, east.x) << shift;
    }
    // One much nearer wins.
    s.blips = {EnemyMark({-10, 0, 0}), EnemyMark(east)};
    EXPECT_EQ(style.Decide(s).goTo->x, -10);
}

// At an enemy's mark with nothing in view, the look round starts by turning to the mark: a foe
// close behind the form stands between it and the camera, and turning to it when it shows, then
// away from it when the swinging camera passes it, would go on for ever.
TEST(CombatStyle, AtAMarkOffToTheSideItTurnsToTheMarkAndLooksRoundOnceFacingIt) {
    struct Case {
        const char* what;
        float heading;        // degrees clockwise from +Z
        tf::Vector3 mark;     // the form stands at the origin
        float wantedBearing;  // of the face point, degrees clockwise from +Z
    };
    const Case cases[] = {
        {"behind and to the right", 170, {2.4f, 0, 3.3f}, 36},
        {"behind and to the left", 10, {-3, 0, -3}, 225},
        {"at its side", 90, {0, 0, 4}, 0},
        {"ahead: the look round turns right", 36, {2.4f, 0, 3.3f}, 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CombatStyle style;
        Sight s = Standing();
        s.heading = c.heading;
        s.blips = {EnemyMark(c.mark)};
        const Intent in = style.Decide(s);
        ASSERT_TRUE(in.face);
        const float bearing = glm::degrees(std::atan2(in.face->x, in.face->z));
        EXPECT_NEAR(std::remainder(bearing - c.wantedBearing, 360.0f), 0, 2) << bearing;
    }
}

TEST(CombatStyle, LowOnHealthGoesBackToHealthItSawAndOutlastsWavesAtHome) {
    CombatStyle style;
    Sight s = Standing(1, 1.0f);
    SeenPickup heal;
    heal.kind = PickupKind::Heal;
    heal.position = {12, 0, 40};
    heal.distance = 42;
    s.pickups = {heal};
    s.blips = {EnemyMark({0, 0, -80})};
    EXPECT_EQ(*style.Decide(s).goTo, tf::Vector3(0, 0, -80)) << "healthy: for the enemies";
    Sight low = Standing(2, 0.3f);
    low.self = {0, 0, -60};
    low.blips = s.blips;
    EXPECT_EQ(*style.Decide(low).goTo, heal.position) << "the pickup is out of view now";

    CombatStyle keeper;
    keeper.holdGround = true;
    Sight home = Standing(1);
    home.self = {-50, 0, -50};
    home.blips = {EnemyMark({0, 0, -50})};
    Intent in = keeper.Decide(home);
    EXPECT_FALSE(in.goTo) << "it lets them come";
    ASSERT_TRUE(in.face);
    EXPECT_EQ(*in.face, tf::Vector3(0, 0, -50));
    home.self = {-20, 0, -50};
    in = keeper.Decide(home);
    ASSERT_TRUE(in.goTo);
    EXPECT_EQ(*in.goTo, tf::Vector3(-50, 0, -50)) << "drawn off: back to where it started";
}

TEST(FlightDriver, HoldsTheHeightAskedForAndLandsWhenNoneIs) {
    struct Case {
        float height, wanted;
        int key;
    };
    const Case cases[] = {
        {0.1f, 16, FlightDriver::kClimbKey},
        {10, 16, FlightDriver::kClimbKey},
        {15, 16, 0},
        {17.5f, 16, 0},
        {19, 16, FlightDriver::kDescendKey},
        {12, 0, FlightDriver::kDescendKey},
        {0.1f, 0, 0},
    };
    FlightDriver d;
    for (const Case& c : cases)
        EXPECT_EQ(d.VerticalKey(c.height, c.wanted), c.key) << c.height << " for " << c.wanted;
}

TEST(FlightDriver, TakesOffFliesBoostingToAFarGoalAndLetsGoOfItsKeysOnTheGround) {
    tf::ScriptedInput input;
    Hands hands(input);
    FlightDriver d;
    auto read = [&](double now) {
        hands.Commit(now);
        tf::InputFrame f;
        input.Sample({long(now * 60) + 1, now}, f);
        return f;
    };
    Sight s = Standing();
    Intent up;
    up.takeOff = true;
    up.altitude = 16;
    up.goTo = tf::Vector3(0, 0, 80);  // straight ahead, far
    d.Drive(s, up, hands);
    tf::InputFrame f = read(1);
    EXPECT_TRUE(f.keys.count(tf::KeyCode::U)) << "Take off";
    s.self = {0, 16, 0};
    d.Drive(s, up, hands);
    f = read(1.2);
    EXPECT_FALSE(f.keys.count(tf::KeyCode::U)) << "at the height wanted";
    EXPECT_TRUE(f.buttons.count("Sprint")) << "boosts toward a far goal";
    EXPECT_EQ(f.axes["Vertical"], 1);
    Intent down;
    down.goTo = up.goTo;
    d.Drive(s, down, hands);
    f = read(1.4);
    EXPECT_TRUE(f.keys.count(tf::KeyCode::I)) << "no wish to fly: descends";
    FlightDriver::Release(hands);
    f = read(1.6);
    EXPECT_FALSE(f.keys.count(tf::KeyCode::I));
    EXPECT_FALSE(f.buttons.count("Sprint"));
}

TEST(StuckWatch, StepsRoundWhatBlocksAFormWalkingStraightOnAndNothingElse) {
    struct Case {
        const char* what;
        float speed;  // metres a second the form covers
        bool walking;
        bool detour;
    };
    const Case cases[] = {
        {"walking freely", 4, true, false},
        {"walking slowly, still getting on", 0.5f, true, false},
        {"walking into a stopped car", 0, true, true},
        {"standing to shoot", 0, false, false},
    };
    for (const Case& c : cases) {
        StuckWatch w;
        bool detoured = false;
        for (double t = 0; t < 3; t += 0.1) {
            const tf::Vector3 self(0, 0, c.speed * float(t));
            if (const auto d = w.Update(t, self, 0, c.walking); d && !detoured) {
                detoured = true;
                EXPECT_GE(t, w.patience - 1e-9) << c.what << ": no sooner than its patience";
                EXPECT_NEAR(glm::length(*d - self), w.detourLength, 1e-3) << c.what;
                EXPECT_GT(std::abs(d->x), 3) << c.what << ": off to one side";
            }
        }
        EXPECT_EQ(detoured, c.detour) << c.what;
    }
    // Stuck again: the other side.
    StuckWatch w;
    std::vector<float> sides;  // the first point of each detour
    bool onDetour = false;
    for (double t = 0; t < 8; t += 0.1) {
        const auto d = w.Update(t, {0, 0, 0}, 0, true);
        if (d && !onDetour) sides.push_back(d->x);
        onDetour = d.has_value();
    }
    ASSERT_GE(sides.size(), 2u);
    EXPECT_LT(sides[0] * sides[1], 0);
}

}  // namespace
}  // namespace game::autoplay
