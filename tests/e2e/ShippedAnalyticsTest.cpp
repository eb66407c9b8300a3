// The shipped game reports to the analytics service: a new player agrees to the privacy policy,
// plays Career 1 from the main menu to its success, and the collector on loopback receives the
// game start, the level start and the level's success with its score.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/Settings.h"
#include "tests/e2e/ShippedGame.h"
#include "tools/collector/Collector.h"

namespace triform::e2e {
namespace {

using nlohmann::json;

class ShippedAnalytics : public ShippedGame {
protected:
    std::unique_ptr<tf::tools::Collector> collector;

    // The collector starts first because its URL is known only once it runs; the endpoint goes
    // into a copy of the current settings, so the others keep their values, and is in place before
    // the test calls Boot.
    void SetUp() override {
        ShippedGame::SetUp();
        std::string error;
        collector = tf::tools::Collector::Start({}, &error);
        ASSERT_TRUE(collector) << error;
        tf::Settings s = tf::Settings::Current();
        s.analyticsEndpoint = collector->Url();
        tf::Settings::SetCurrent(s);
    }
    // Parses all lines afresh on each call, in the collector's order; a line that is not JSON
    // throws and fails the test.
    std::vector<json> Received() const {
        std::vector<json> out;
        for (const auto& l : collector->Lines()) out.push_back(json::parse(l));
        return out;
    }
};

TEST_F(ShippedAnalytics, CareerOneFromTheMenuReportsItsStartAndSuccess) {
    // Without this the first play would show the tutorial instead of starting the level.
    tf::PlayerPrefs::SetInt("Tutorial", 1);
    Boot();
    Run(0.2f);
    ASSERT_EQ(Scene(), "MainMenu");
    // Leaves the privacy panel unanswered for 15 s of game time, so that an early report would
    // have time to show up.
    Run(15);
    EXPECT_EQ(collector->requests(), 0u) << "sent before the player agreed";
    Tap("UIManager/HubCanvas/MainMenuRoot/PrivacyPanel/Dialog/Agree");
    Tap(Hub("MainMenuRoot/Buttons/Play"));
    ASSERT_EQ(Scene(), "LevelSelection");
    Tap("Canvas/Career");
    Run(0.5f);
    Tap("Canvas/InsPnl/Play");
    ASSERT_TRUE(RunUntil([&] { return Scene() == "MainScene" && GM(); }, 10));
    ASSERT_TRUE(RunUntil([&] { return Shown(Hub("GameplayRoot/InstructionPanel/Ok")); }, 10));
    Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
    // Granting all the level's points at once brings on the success without a fight.
    GM()->GiveReward(GM()->PointsToGain);
    ASSERT_TRUE(RunUntil([&] { return Shown(Hub("GameplayRoot/SuccessPanel")); }, 6));
    // Waits for at least three, so a surplus event ends the wait too and then fails the exact
    // count below.
    ASSERT_TRUE(RunUntil([&] { return Received().size() >= 3; }, 12));

    const auto got = Received();
    ASSERT_EQ(got.size(), 3u) << collector->Lines().size();
    EXPECT_EQ(got[0]["name"], "game_start");
    EXPECT_EQ(got[1]["name"], "level_start");
    EXPECT_EQ(got[1]["params"], json({{"level_name", "Level0"}}));
    EXPECT_EQ(got[2]["name"], "level_success");
    EXPECT_EQ(got[2]["params"],
              json({{"level_name", "Career0"}, {"Score", game::GameManager::levelScore}}));
    // The end bonus adds at least 100: with 200 points to gain, the score must reach 300.
    EXPECT_GE(game::GameManager::levelScore, GM()->PointsToGain + 100);
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0)
        << ::testing::PrintToString(log.Lines(tf::LogLevel::Warning));
}

}  // namespace
}  // namespace triform::e2e
