// The bot's driving: the pedal it chooses for the speed it wants, the speed it wants from the
// way ahead (the goal, the turns, a car in its path), the wheel toward its route, the handbrake
// to park, and backing off when it pushes against something without moving. And the Transport
// play: where the checkpoint is, made out from the minimap's icons and the HUD's pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "game/autoplay/DrivingDriver.h"
#include "game/autoplay/TransportStyle.h"

namespace game::autoplay {
namespace {

constexpr double kStep = 1.0 / 60;

tf::Vector3 Ahead(float heading, float metres) {
    const float r = glm::radians(heading);
    return {std::sin(r) * metres, 0, std::cos(r) * metres};
}

// The bus as successive looks show it: at `from`, along `heading` at `speed` m/s.
struct Drive {
    DrivingDriver driver;
    double now = 0;
    tf::Vector3 at{0, 0, 0};
    float heading = 0;

    DriveControls Look(const Intent& in, float speed, std::vector<SeenCar> cars = {}) {
        Sight s;
        s.time = now;
        s.hasSelf = true;
        s.self = at;
        s.heading = heading;
        s.cars = std::move(cars);
        const DriveControls c = driver.Decide(s, in);
        now += kStep;
        at += Ahead(heading, speed * float(kStep));
        return c;
    }
    // Looks for `seconds` at a steady speed; the controls of the last look.
    DriveControls Roll(const Intent& in, float speed, double seconds,
                       const std::vector<SeenCar>& cars = {}) {
        DriveControls c;
        for (int i = 0; i < int(seconds / kStep); ++i) c = Look(in, speed, cars);
        return c;
    }
};

Intent GoTo(const tf::Vector3& p) {
    Intent in;
    in.goTo = p;
    return in;
}

TEST(DrivingDriver, PedalHoldsTheSpeedWantedAndStopsWithoutEverBackingUp) {
    struct Case {
        float speed, wanted;
        DriveControls pedal;
    };
    const Case cases[] = {
        {0, 13, {1.0f, 0, false}},   // setting off: full pedal
        {12, 12, {0.6f, 0, false}},  // cruising: the pedal's share of the top speed
        {14, 13, {0.5f, 0, false}},  // a little fast: ease off and let it coast down
        {16, 6, {-1.0f, 0, false}},  // far too fast: the brake, hard
        {8, 5, {-0.5f, 0, false}},   // too fast: the brake, in proportion
        {2.5f, 0.3f, {0, 0, true}},  // slow and still too fast: the handbrake, not reverse
        {5, 0, {0, 0, true}},        // stopping
        {0.1f, 0, {0, 0, false}},    // stopped: nothing held
    };
    DrivingDriver d;
    for (const Case& c : cases) {
        const DriveControls got = d.Pedal(c.speed, c.wanted);
        EXPECT_NEAR(got.throttle, c.pedal.throttle, 1e-4) << c.speed << " -> " << c.wanted;
        EXPECT_EQ(got.handbrake, c.pedal.handbrake) << c.speed << " -> " << c.wanted;
    }
}

TEST(DrivingDriver, PlansItsSpeedForTheTurnsAndTheStopAhead) {
    DrivingDriver d;
    // Braking at the planned rate reaches the speed at the point.
    EXPECT_NEAR(d.SpeedBefore(0, 6), 6, 1e-4);
    EXPECT_NEAR(d.SpeedBefore(20, 0), std::sqrt(2 * d.planDecel * 20), 1e-4);
    EXPECT_NEAR(d.SpeedBefore(-5, 3), 3, 1e-4);
    EXPECT_FLOAT_EQ(d.TurnSpeed(0), d.cruiseSpeed);
    EXPECT_FLOAT_EQ(d.TurnSpeed(90), d.cornerSpeed);
    EXPECT_FLOAT_EQ(d.TurnSpeed(170), d.cornerSpeed);
    EXPECT_GT(d.TurnSpeed(40), d.TurnSpeed(60));

    // A route east 20 m, then a right-angle turn north, then a slight bend.
    const std::vector<tf::Vector3> route{{0, 0, 0}, {20, 0, 0}, {20, 0, 30}, {25, 0, 60}};
    float left = 0;
    EXPECT_NEAR(glm::distance(DrivingDriver::AlongRoute(route, {5, 0, 1}, 10, &left),
                              tf::Vector3(15, 0, 0)),
                0, 1e-3);
    EXPECT_NEAR(left, 15 + 30 + std::sqrt(25.0f + 900), 1e-2);
    // Past a corner the point follows the next leg; beyond the end it stays on the end.
    EXPECT_NEAR(glm::distance(DrivingDriver::AlongRoute(route, {18, 0, 0}, 7, nullptr),
                              tf::Vector3(20, 0, 5)),
                0, 1e-3);
    EXPECT_NEAR(
        glm::distance(DrivingDriver::AlongRoute(route, {24, 0, 55}, 50, &left), route.back()), 0,
        1e-3);
    float at = 0;
    EXPECT_NEAR(DrivingDriver::TurnAhead(route, {5, 0, 0}, 30, &at), 90, 1e-2);
    EXPECT_NEAR(at, 15, 1e-3);
    EXPECT_LT(DrivingDriver::TurnAhead(route, {20, 0, 5}, 30, &at), 20) << "the bend only";
    EXPECT_EQ(DrivingDriver::TurnAhead(route, {5, 0, 0}, 10, &at), 0) << "too far off to matter";
}

TEST(DrivingDriver, SeesTheCarsInItsPathAndNotThoseBesideOrBehind) {
    DrivingDriver d;
    const float bus = d.halfLength, car = d.carHalfLength;
    struct Case {
        const char* what;
        std::vector<SeenCar> cars;
        std::optional<float> gap;
    };
    const Case cases[] = {
        {"ahead, same way", {{{0, 1, 20}, {0, 0, 1}}}, 20 - bus - car},
        {"oncoming, own lane", {{{0, 1, 30}, {0, 0, -1}}}, 30 - bus - car},
        {"oncoming, other lane", {{{6, 1, 20}, {0, 0, -1}}}, std::nullopt},
        {"behind", {{{0, 1, -10}, {0, 0, 1}}}, std::nullopt},
        {"crossing the way", {{{0, 1, 15}, {1, 0, 0}}}, 15 - bus - 1},
        {"crossing, its nose in the way", {{{4, 1, 15}, {-1, 0, 0}}}, 15 - bus - 1},
        {"two ahead: the nearer",
         {{{0, 1, 40}, {0, 0, 1}}, {{1, 1, 12}, {0, 0, 1}}},
         12 - bus - car},
        {"touching", {{{0, 1, 3}, {0, 0, 1}}}, 0.0f},
    };
    for (const Case& c : cases) {
        const auto gap = d.GapAhead({0, 0, 0}, {0, 0, 1}, c.cars);
        ASSERT_EQ(gap.has_value(), c.gap.has_value()) << c.what;
        if (gap) {
            EXPECT_NEAR(*gap, *c.gap, 1e-3) << c.what;
        }
    }
    // Going east the same car straight ahead is beside the way.
    EXPECT_FALSE(d.GapAhead({0, 0, 0}, {1, 0, 0}, cases[0].cars).has_value());
}

TEST(DrivingDriver, SetsOffTowardTheGoalAndTurnsTheWheelTheShortWay) {
    struct Case {
        tf::Vector3 goal;
        int steerSign;
    };
    const Case cases[] = {{{0, 0, 60}, 0}, {{40, 0, 40}, 1}, {{-40, 0, 40}, -1}, {{30, 0, -5}, 1}};
    for (const Case& c : cases) {
        Drive d;
        const DriveControls got = d.Roll(GoTo(c.goal), 0, 0.5);
        EXPECT_GT(got.throttle, 0) << c.goal.x;
        EXPECT_FALSE(got.handbrake);
        EXPECT_EQ((got.steer > 0) - (got.steer < 0), c.steerSign) << c.goal.x;
        EXPECT_EQ(got.steer, std::round(got.steer * 4) / 4) << "the wheel moves in steps";
    }
}

TEST(DrivingDriver, SlowsForTheGoalForACarInThePathAndParksWithTheHandbrake) {
    struct Case {
        const char* what;
        float goalAhead;
        std::vector<SeenCar> cars;
        bool park;
        std::function<bool(const DriveControls&)> expect;
    };
    const auto brakes = [](const DriveControls& c) { return c.throttle < 0 || c.handbrake; };
    const auto drives = [](const DriveControls& c) { return c.throttle > 0 && !c.handbrake; };
    const Case cases[] = {
        {"open street", 150, {}, false, drives},
        {"the goal close ahead", 12, {}, false, brakes},
        {"a car stopped ahead", 150, {{{0, 1, 14}, {0, 0, 1}}}, false, brakes},
        {"a car in the other lane", 150, {{{6, 1, 14}, {0, 0, -1}}}, false, drives},
        {"parked in the ring",
         150,
         {},
         true,
         [](const DriveControls& c) { return c.handbrake && c.throttle == 0; }},
    };
    for (const Case& c : cases) {
        Drive d;
        Intent in = GoTo({0, 0, c.goalAhead});
        in.park = c.park;
        // Cars are given relative to the bus: it keeps its distance as it rolls.
        DriveControls got;
        for (int i = 0; i < 30; ++i) {
            std::vector<SeenCar> cars = c.cars;
            for (SeenCar& car : cars) car.position += d.at;
            in.goTo = d.at + tf::Vector3(0, 0, c.goalAhead);
            got = d.Look(in, 12, cars);
        }
        EXPECT_NEAR(d.driver.speed(), 12, 0.05) << "the speed is seen from the looks";
        EXPECT_TRUE(c.expect(got))
            << c.what << ": pedal " << got.throttle << " handbrake " << got.handbrake;
    }
    // Stopped in the ring it holds nothing.
    Drive d;
    Intent park;
    park.park = true;
    const DriveControls still = d.Roll(park, 0, 0.5);
    EXPECT_EQ(still, DriveControls{});
}

TEST(DrivingDriver, BacksOffRoundWhenPushingWithoutMovingThenDrivesOn) {
    Drive d;
    // The goal is ahead and to the right; the bus does not move whatever it does.
    const Intent in = GoTo({20, 0, 40});
    std::optional<double> backedAt, drivesAgainAt;
    float backSteer = 0;
    for (int i = 0; i < int(5 / kStep); ++i) {
        const double t = d.now;
        const DriveControls c = d.Look(in, 0);
        if (!backedAt && c.throttle < 0) {
            backedAt = t;
            backSteer = c.steer;
        }
        if (backedAt && !drivesAgainAt && c.throttle > 0) drivesAgainAt = t;
    }
    ASSERT_TRUE(backedAt) << "never backed off";
    EXPECT_GE(*backedAt, d.driver.stuckAfter - 1e-6);
    EXPECT_LE(*backedAt, d.driver.stuckAfter + 0.1);
    EXPECT_LT(backSteer, 0) << "rolling back with the wheel left swings the nose right";
    ASSERT_TRUE(drivesAgainAt) << "never tried forward again";
    EXPECT_NEAR(*drivesAgainAt - *backedAt, d.driver.backOffFor, 0.05);

    // Moving, it never backs off.
    Drive moving;
    for (int i = 0; i < int(5 / kStep); ++i)
        EXPECT_GT(moving.Look(GoTo({0, 0, 500}), 8).throttle, -0.01f);
}

TEST(DrivingDriver, MakesRoomForACarThatWaitsForItByBackingOffStraight) {
    // Stopped with a car across its front: it waits, then backs off straight to leave the car
    // room, then tries forward again.
    Drive d;
    const std::vector<SeenCar> across{{{0, 1, 5}, {1, 0, 0}}};
    std::optional<double> backedAt;
    float backSteer = 1;
    for (int i = 0; i < int(5 / kStep) && !backedAt; ++i) {
        const double t = d.now;
        const DriveControls c = d.Look(GoTo({0, 0, 80}), 0, across);
        if (c.throttle < 0) {
            backedAt = t;
            backSteer = c.steer;
        } else {
            EXPECT_LE(c.throttle, 0) << "drove into the car at " << t;
        }
    }
    ASSERT_TRUE(backedAt) << "waited for ever";
    EXPECT_NEAR(*backedAt, d.driver.giveWayFor, 0.05);
    EXPECT_EQ(backSteer, 0);

    // With the car gone it sets off at once.
    Drive clear;
    EXPECT_GT(clear.Roll(GoTo({0, 0, 80}), 0, 0.3).throttle, 0);
}

// The Transport play style, from the screen.
Sight OnTheStreet(std::optional<PointerSight> pointer, std::vector<Blip> blips = {}) {
    Sight s;
    s.hasSelf = true;
    s.self = {10, 0, 20};
    s.heading = 90;  // east
    s.pointer = pointer;
    s.blips = std::move(blips);
    return s;
}

Blip Icon(const tf::Vector3& at, bool onEdge = false) {
    Blip b;
    b.position = at;
    b.onEdge = onEdge;
    b.icon = "PickIcon";
    return b;
}

TEST(TransportStyle, MakesOutTheCheckpointFromTheMinimapIconAndThePointer) {
    Blip enemy;
    enemy.position = {15, 0, 25};
    enemy.color = {1, 0.1f, 0.1f, 1};
    struct Case {
        const char* what;
        Sight sight;
        std::optional<tf::Vector3> at;
    };
    const Case cases[] = {
        {"icon in the map", OnTheStreet(PointerSight{20, 0, 41}, {Icon({50, 0, 30})}),
         tf::Vector3(50, 0, 30)},
        {"icon on the rim: its direction, the pointer's distance",
         OnTheStreet(PointerSight{0, -1, 180}, {Icon({10, 0, 140}, true)}),
         tf::Vector3(10, 0, 200)},
        {"two icons: the one as far as the pointer says",
         OnTheStreet(PointerSight{0, 1, 80}, {Icon({10, 0, 50}), Icon({10, 0, -60})}),
         tf::Vector3(10, 0, -60)},
        {"no icon: the pointer's bearing from the heading",
         OnTheStreet(PointerSight{-30, 0, 50}, {enemy}),
         tf::Vector3(10 + 50 * std::cos(glm::radians(30.0f)), 0,
                     20 + 50 * std::sin(glm::radians(30.0f)))},
        {"no icon and the pointer at an end", OnTheStreet(PointerSight{60, 1, 50}), std::nullopt},
        {"no pointer", OnTheStreet(std::nullopt, {Icon({50, 0, 30})}), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto at = TransportStyle::Checkpoint(c.sight);
        ASSERT_EQ(at.has_value(), c.at.has_value()) << c.what;
        if (at) {
            EXPECT_LT(glm::distance(*at, *c.at), 0.01f) << c.what;
        }
    }
}

TEST(TransportStyle, DrivesTheBusThereParksInTheRingAndKeepsTheWayThroughAGlimpse) {
    TransportStyle style("Hud/Parking");
    Sight s = OnTheStreet(PointerSight{20, 0, 41}, {Icon({50, 0, 30})});
    Intent in = style.Decide(s);
    EXPECT_EQ(in.form, Form::Vehicle);
    ASSERT_TRUE(in.goTo);
    EXPECT_FALSE(in.park);
    // The icon off the map and the pointer at an end: the way it made out holds.
    s = OnTheStreet(PointerSight{60, 1, 41});
    in = style.Decide(s);
    ASSERT_TRUE(in.goTo);
    EXPECT_LT(glm::distance(*in.goTo, tf::Vector3(50, 0, 30)), 0.01f);
    // In the checkpoint: stop and stay.
    s.shown.insert("Hud/Parking");
    in = style.Decide(s);
    EXPECT_TRUE(in.park);
    EXPECT_FALSE(in.goTo);
    // No checkpoint open any more: nowhere to go.
    in = style.Decide(OnTheStreet(std::nullopt));
    EXPECT_FALSE(in.goTo);
    EXPECT_FALSE(in.park);
}

}  // namespace
}  // namespace game::autoplay
