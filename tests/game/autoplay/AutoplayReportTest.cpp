// What the bot is told to play and the line it reports.
#include <gtest/gtest.h>

#include "game/autoplay/AutoplayReport.h"

namespace game::autoplay {
namespace {

// In refused rows mode and level are only fillers: the loop compares them for accepted rows alone,
// and error for refused rows alone.
struct TargetCase {
    const char* text;
    bool ok;
    LevelType mode;
    int level;
    const char* error;  // a part of the message
};

TEST(AutoplayTarget, ReadsModeAndLevelAndRefusesAnythingElse) {
    // Mode names match by exact case. Level 0 gets a message of its own, while a missing number, a
    // sign, trailing letters and 99999 share another; ":1" fails on its empty mode name.
    const TargetCase cases[] = {
        {"Career:1", true, LevelType::Career, 1, ""},
        {"Transport:3", true, LevelType::Transport, 3, ""},
        {"Survival:1", true, LevelType::Survival, 1, ""},
        {"Career:12", true, LevelType::Career, 12, ""},
        {"Career", false, {}, 0, "MODE:LEVEL"},
        {"career:1", false, {}, 0, "unknown mode 'career'"},
        {"Career:0", false, {}, 0, "numbered from 1"},
        {"Career:", false, {}, 0, "a number from 1"},
        {"Career:-1", false, {}, 0, "a number from 1"},
        {"Career:1x", false, {}, 0, "a number from 1"},
        {"Career:99999", false, {}, 0, "a number from 1"},
        {":1", false, {}, 0, "unknown mode ''"},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto t = ParseAutoplayTarget(c.text, &error);
        // Must be an ASSERT: going on with an empty result would dereference it below. A failure
        // here also ends the test, so later rows do not run.
        ASSERT_EQ(t.has_value(), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(t->mode, c.mode);
            EXPECT_EQ(t->level, c.level);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(AutoplayLine, IsOneLineOfJsonWithTheOutcomeAndOneDecimalOfTime) {
    struct Case {
        AutoplayResult r;
        const char* line;
    };
    AutoplayResult won;
    won.target = {LevelType::Career, 1};
    won.outcome = Outcome::Won;
    won.score = 1234;
    won.timeS = 95.2;
    won.deaths = 0;
    won.health = 64;
    // Sets only target and outcome, so its expected line pins the defaults of the rest: score 0,
    // time 0.0, deaths 0 and health 100.
    AutoplayResult locked;
    locked.target = {LevelType::Transport, 3};
    locked.outcome = Outcome::Locked;
    // Copied from won, as are lost and cut: changing a value there changes their expected lines
    // too.
    AutoplayResult survived = won;
    survived.target = {LevelType::Survival, 1};
    survived.outcome = Outcome::Survived;
    // Rounds up across the whole second to 300.0, where cutting off digits would print 299.9.
    survived.timeS = 299.96;
    AutoplayResult lost = won;
    lost.outcome = Outcome::Lost;
    lost.deaths = 1;
    lost.health = 0;
    lost.timeS = 12.04;
    AutoplayResult cut = won;
    cut.outcome = Outcome::Timeout;
    const Case cases[] = {
        {won,
         R"x(AUTOPLAY {"mode":"Career","level":1,"outcome":"won","score":1234,"time_s":95.2,"deaths":0,"health":64})x"},
        {locked,
         R"x(AUTOPLAY {"mode":"Transport","level":3,"outcome":"locked","score":0,"time_s":0.0,"deaths":0,"health":100})x"},
        {survived,
         R"x(AUTOPLAY {"mode":"Survival","level":1,"outcome":"survived","score":1234,"time_s":300.0,"deaths":0,"health":64})x"},
        {lost,
         R"x(AUTOPLAY {"mode":"Career","level":1,"outcome":"lost","score":1234,"time_s":12.0,"deaths":1,"health":0})x"},
        {cut,
         R"x(AUTOPLAY {"mode":"Career","level":1,"outcome":"timeout","score":1234,"time_s":95.2,"deaths":0,"health":64})x"},
    };
    // Compares the whole string, so key order, spacing and a trailing newline all count.
    for (const Case& c : cases) EXPECT_EQ(FormatAutoplayLine(c.r), c.line);
}

}  // namespace
}  // namespace game::autoplay
