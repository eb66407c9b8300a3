// The bot's fairness: it acts on what it saw at least 0.2 s before, and its hands change what the
// controls read at most 10 times a second, whatever the decisions ask for in between.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input/InputFrame.h"
#include "engine/input/ScriptedInput.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/DelayLine.h"
#include "game/autoplay/Hands.h"

namespace game::autoplay {
namespace {

constexpr double kStep = 1.0 / 60;

TEST(DelayLine, GivesTheNewestPerceptionThatIsAtLeastTheDelayOld) {
    DelayLine<int> line(0.2);
    std::vector<std::pair<double, int>> got;  // (now, perception acted on)
    for (int f = 0; f < 120; ++f) {
        const double now = f * kStep;
        line.Push(now, f);
        if (const int* seen = line.Ready(now)) got.emplace_back(now, *seen);
    }
    ASSERT_FALSE(got.empty());
    EXPECT_NEAR(got.front().first, 0.2, 1e-9) << "nothing to act on before 0.2 s";
    for (const auto& [now, frame] : got) {
        const double seenAt = frame * kStep;
        EXPECT_GE(now - seenAt, 0.2 - 1e-9) << "acted on a perception too fresh";
        EXPECT_LT(now - seenAt, 0.2 + kStep - 1e-9) << "a newer perception was old enough";
    }
    EXPECT_LE(line.size(), 14u) << "perceptions older than the one acted on are let go";
}

TEST(DelayLine, HoldsThePerceptionWhenTheFramesComeSlowly) {
    DelayLine<int> line(0.2);
    line.Push(0.0, 1);
    EXPECT_EQ(line.Ready(0.15), nullptr);
    line.Push(0.5, 2);
    ASSERT_NE(line.Ready(0.5), nullptr);
    EXPECT_EQ(*line.Ready(0.5), 1);  // 2 is not 0.2 s old yet
    EXPECT_EQ(*line.Ready(0.7), 2);
}

// What the controls read, sampled as the input system does every frame.
struct Sampled {
    std::vector<double> changedAt;
    tf::InputFrame last;
    long frame = 0;
    void Sample(tf::ScriptedInput& in, double now) {
        tf::InputFrame f;
        in.Sample({++frame, now}, f);
        if (frame > 1 && (f.axes != last.axes || f.keys != last.keys || f.buttons != last.buttons))
            changedAt.push_back(now);
        last = f;
    }
};

TEST(Hands, ChangeTheControlsAtMostTenTimesASecondAndCatchUpWithTheLatestWish) {
    tf::ScriptedInput input;
    Hands hands(input);
    Sampled s;
    // A restless decision layer: a new stick value, fire toggled, every frame for 3 s.
    double now = 0;
    for (int f = 0; f < 180; ++f, now += kStep) {
        hands.Axis("Horizontal", (f % 7) / 7.0f - 0.4f);
        hands.Key('k', f % 2 == 0);
        hands.Commit(now);
        s.Sample(input, now + kStep);
    }
    ASSERT_GE(s.changedAt.size(), 20u) << "the hands do act";
    EXPECT_LE(s.changedAt.size(), 31u);
    for (size_t i = 1; i < s.changedAt.size(); ++i)
        EXPECT_GE(s.changedAt[i] - s.changedAt[i - 1], 0.1 - 1e-9) << "change " << i;
    EXPECT_LE(hands.changes(), 31);

    // The wishes settle: the controls come to read the last one within 0.1 s, then stay.
    hands.Axis("Horizontal", 0.75f);
    hands.Key('k', false);
    const double settle = now;
    double readAt = -1;
    for (int f = 0; f < 30; ++f, now += kStep) {
        hands.Commit(now);
        s.Sample(input, now + kStep);
        if (readAt < 0 && s.last.axes.count("Horizontal") &&
            s.last.axes.at("Horizontal") == 0.75f && !s.last.keys.count('k'))
            readAt = now;
    }
    ASSERT_GE(readAt, 0);
    EXPECT_LE(readAt - settle, 0.1 + 1e-9);
    EXPECT_FALSE(hands.pending());
}

TEST(Hands, ATapIsAChangeOfItsOwnAndWaitsItsTurn) {
    tf::ScriptedInput input;
    std::vector<std::pair<double, std::string>> taps;
    double now = 0;
    input.SetTapHandler([&](const std::string& p) {
        taps.emplace_back(now, p);
        return true;
    });
    Hands hands(input);
    Sampled s;
    hands.Axis("Vertical", 1);
    EXPECT_TRUE(hands.Commit(now));
    s.Sample(input, now);
    hands.Tap("Canvas/Play");
    for (int f = 0; f < 12; ++f) {
        now += kStep;
        hands.Commit(now);
        s.Sample(input, now);
    }
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_GE(taps[0].first, 0.1 - 1e-9) << "not within 0.1 s of the stick's move";
    EXPECT_EQ(taps[0].second, "Canvas/Play");
    EXPECT_EQ(hands.changes(), 2);
}

TEST(AutoplayBot, ReactsNoSoonerThanItsReactionTime) {
    // A bot in an empty world: nothing to see, so it never acts; its clock and delay hold.
    tf::ScriptedInput input;
    AutoplayBot bot({LevelType::Career, 1}, input);
    EXPECT_DOUBLE_EQ(AutoplayBot::kReactionTime, 0.2);
    EXPECT_DOUBLE_EQ(Hands::kMinInterval, 0.1);
    for (int f = 0; f < 30; ++f) bot.Tick(kStep);
    EXPECT_NEAR(bot.clock(), 0.5, 1e-9);
    EXPECT_EQ(bot.hands().changes(), 0);
    EXPECT_FALSE(bot.finished());
}

}  // namespace
}  // namespace game::autoplay
