// What the game reports: the game start once the client's check succeeds, the level start from
// the instruction panel's Ok, success and failure from the level controller, each with the level
// name the reporter gives; the reports of no caller; and consent kept in "Policy".
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/kits/AnalyticsClient.h"
#include "engine/platform/PlayerPrefs.h"
#include "game/analytics/FbAnalytics.h"
#include "game/persist/Privacy.h"
#include "tests/game/GameFixture.h"
#include "tools/collector/Collector.h"

namespace game::test {
namespace {

using nlohmann::json;

// Events go from the logger into the client's queue, and from there to a collector running inside
// the test. Most tests read the queue; those about sending read what the collector received.
class Analytics : public GameFixture {
protected:
    // Only the collector is owned here. The client belongs to the analytics system installed in
    // the world, and the logger to its game object.
    std::unique_ptr<tf::tools::Collector> collector;
    tf::AnalyticsClient* client = nullptr;
    FbAnalytics* logger = nullptr;

    Analytics() {
        world.SetLockstep(true);
        std::string error;
        collector = tf::tools::Collector::Start({}, &error);
        EXPECT_TRUE(collector) << error;
    }
    // f_base is static and would otherwise still refer to this test's logger in the next test.
    ~Analytics() override { FbAnalytics::f_base = nullptr; }

    // The world's client (queue in memory) and a logger that has had its first frame.
    void Install(const std::string& endpoint) {
        tf::AnalyticsClientOptions o;
        o.endpoint = endpoint;
        // The client is installed before the logger exists, because the logger's Start begins the
        // check on it.
        client = &tf::AnalyticsSystem::Install(world, o).client();
        tf::GameObject* holder = tf::GameObject::Create("Analytics");
        tf::DontDestroyOnLoad(holder);
        logger = holder->AddComponent<FbAnalytics>();
        Step();  // Start: the check begins
        Step();  // its result is drained
    }
    // If the collector did not start, the endpoint is empty and the check fails, rather than a
    // null pointer being used.
    void Install() { Install(collector ? collector->Url() : ""); }

    // The queued events, oldest first.
    std::vector<json> Queued() const {
        // The limits are far above what these tests queue, so the whole queue is returned. Reading
        // does not remove events, so this can be called repeatedly. Parsing sorts the parameters
        // by name, so their order has to be checked on the raw text.
        std::vector<json> out;
        for (const auto& e : client->queue().Oldest(1000, size_t(1) << 20))
            out.push_back(json::parse(e.json));
        return out;
    }
    std::vector<std::string> QueuedNames() const {
        std::vector<std::string> out;
        for (const json& e : Queued()) out.push_back(e["name"]);
        return out;
    }
};

TEST_F(Analytics, TheGameStartIsReportedOnceTheCheckSucceeds) {
    Install();
    EXPECT_EQ(FbAnalytics::f_base.get(), logger);
    EXPECT_EQ(logger->dependencyStatus, tf::AnalyticsStatus::Available);
    EXPECT_TRUE(log.Has("analytics: all of the client's dependencies are available: Available"));
    EXPECT_EQ(QueuedNames(), std::vector<std::string>{"game_start"});
    // An event without parameters carries an empty object, not null or a missing field.
    EXPECT_EQ(Queued()[0]["params"], json::object());
}

TEST_F(Analytics, AFailedCheckSendsNoGameStartButLevelEventsStillQueue) {
    // An empty endpoint is what makes the check end with NoEndpoint.
    Install("");
    EXPECT_EQ(logger->dependencyStatus, tf::AnalyticsStatus::NoEndpoint);
    EXPECT_TRUE(
        log.Has("analytics: could not resolve all of the client's dependencies: NoEndpoint"));
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Error), 1);
    EXPECT_TRUE(Queued().empty());
    StartLevel({.instruction = "Ins Career 1", .hasIns = true}, 2);
    hub->Ok();
    // Queueing needs neither an endpoint nor a successful check; only the game start depends on
    // the check.
    EXPECT_EQ(QueuedNames(), std::vector<std::string>{"level_start"});
}

TEST_F(Analytics, ReportsDoNotWaitForTheCheck) {
    tf::AnalyticsClientOptions o;
    o.endpoint = collector->Url();
    client = &tf::AnalyticsSystem::Install(world, o).client();
    // Built by hand because Install runs a second frame, in which the check's result would already
    // have arrived.
    logger = tf::GameObject::Create("Analytics")->AddComponent<FbAnalytics>();
    Step();  // Start: the check is under way
    // This is the status held until the result is drained in the next frame.
    EXPECT_EQ(logger->dependencyStatus, tf::AnalyticsStatus::UnavailableOther);
    logger->LogLevelFail("Career1", 10);
    Step();
    // The failure is queued at once and the game start only in the following frame, hence this
    // order.
    EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"level_fail", "game_start"}));
}

TEST_F(Analytics, ALevelStartFromOkIsNamedByTheLevelNumberWhateverTheMode) {
    Install();
    for (LevelType mode : {LevelType::Career, LevelType::Transport, LevelType::Survival}) {
        SCOPED_TRACE(int(mode));
        StartLevel({.mode = mode,
                    .instruction = "Ins Career 1",
                    .hasIns = true,
                    .transportLevels = 4,
                    .survivalLevels = 4},
                   3);
        hub->Ok();
        const json last = Queued().back();
        EXPECT_EQ(last["name"], "level_start");
        // The start report says "Level3" in each of the three modes, while the success and failure
        // reports use the mode's name, as in "Transport3" and "Career4".
        EXPECT_EQ(last["params"], json({{"level_name", "Level3"}}));
    }
}

TEST_F(Analytics, Transport3WonWith750SendsLevelSuccessWithItsNameAndScore) {
    Install();
    StartLevel({.mode = LevelType::Transport, .transportLevels = 4}, 3);
    // The score when the statistics are worked out, as the success panel shows it.
    hub->EventLevelUp.AddListener([] { GameManager::levelScore = 750; });
    gm->OnDestinationReached();
    Run(3);
    const json last = Queued().back();
    EXPECT_EQ(last["name"], "level_success");
    // The level name first, then the score, as a JSON integer.
    const std::string raw = client->queue().Oldest(1000, size_t(1) << 20).back().json;
    // Compared as text, because a parsed object would lose the order of the two parameters and
    // hide a score written as a string.
    EXPECT_NE(raw.find(R"("params":{"level_name":"Transport3","Score":750})"), std::string::npos)
        << raw;
    // Sent as it was queued.
    tf::PlayerPrefs::SetInt("Policy", 2);
    // With consent given, ten seconds are enough for the queue to be sent to the collector.
    Run(10);
    ASSERT_FALSE(collector->Lines().empty());
    EXPECT_EQ(json::parse(collector->Lines().back())["params"], last["params"]);
}

TEST_F(Analytics, AFailedLevelSendsLevelFailWithTheModesNameAndTheScore) {
    Install();
    StartLevel({.mode = LevelType::Career}, 4);
    gm->LevelFail(0);
    Run(3);
    const json last = Queued().back();
    EXPECT_EQ(last["name"], "level_fail");
    EXPECT_EQ(last["params"]["level_name"], "Career4");
    // Compared with the live score, since this test sets none itself.
    EXPECT_EQ(last["params"]["Score"], GameManager::levelScore);
}

TEST_F(Analytics, WithoutALiveLoggerNothingIsReported) {
    Install();
    // The game start is already queued, so the test compares counts instead of expecting an empty
    // queue.
    const size_t before = Queued().size();
    // The level start and the level failure below must both run through without a logger to report
    // to.
    tf::Destroy(logger->gameObject());
    Step();
    StartLevel({.instruction = "Ins Career 1", .hasIns = true}, 1);
    hub->Ok();
    gm->LevelFail(0);
    Run(3);
    EXPECT_EQ(Queued().size(), before);
}

TEST_F(Analytics, TheReportsWithoutCallerSendTheirEvents) {
    Install();
    logger->LogLevelWrongAnswer("Level2");
    logger->LogAdRewardPrompt("unit-7");
    logger->LogAdRewardImpression("unit-7");
    logger->LogGameComplete(12);
    logger->SetScreenName(FbAnalytics::SCREEN_GAME);
    const auto q = Queued();
    // The game start queued by Install plus the five reports above; the loop below skips the first
    // with i + 1.
    ASSERT_EQ(q.size(), 6u);
    const char* expected[] = {
        R"({"name":"level_wrong_answer","params":{"level_name":"Level2"}})",
        R"({"name":"ad_reward_prompt","params":{"ad_unit_id":"unit-7"}})",
        R"({"name":"ad_reward_impression","params":{"ad_unit_id":"unit-7"}})",
        R"({"name":"game_complete","params":{"number_of_correct_answers":12}})",
        R"({"name":"screen_view","params":{"screen_name":"game"}})",
    };
    for (size_t i = 0; i < 5; ++i) {
        json e = q[i + 1];
        // The time stamp changes from run to run, so it is removed before the rest is compared
        // exactly.
        e.erase("ts");
        EXPECT_EQ(e, json::parse(expected[i]));
    }
}

TEST_F(Analytics, NextLoadsTheSecondSceneOfTheBuildList) {
    Install();
    logger->next();
    // The scene change is complete only after a frame.
    Step();
    EXPECT_EQ(tf::SceneManager::GetActiveScene().name, "LevelSelection");
}

TEST_F(Analytics, NothingLeavesBeforeThePlayerAgrees) {
    // With 1 stored, the player has not agreed yet; events are queued but not sent.
    tf::PlayerPrefs::SetInt("Policy", 1);
    Install();
    StartLevel({.instruction = "Ins Career 1", .hasIns = true}, 0);
    hub->Ok();
    // Thirty seconds is three times the wait that is enough for sending after consent, so zero
    // requests means that sending is held back, not merely late.
    Run(30);
    EXPECT_EQ(collector->requests(), 0u);
    auto* consent = tf::GameObject::Create("Privacy")->AddComponent<privacy>();
    consent->Agree();
    Run(10);
    const auto lines = collector->Lines();
    // The events queued before consent are kept and then sent in their original order, and the
    // queue is empty once they are delivered.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["name"], "game_start");
    EXPECT_EQ(json::parse(lines[1])["name"], "level_start");
    EXPECT_TRUE(Queued().empty());
}

}  // namespace
}  // namespace game::test
