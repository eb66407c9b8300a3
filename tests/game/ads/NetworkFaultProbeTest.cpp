// The network faults of the loopback fault servers met by the game's downloads and uploads:
// the ad configuration reader ends every fault with its fallback (the built-in lists and the
// stored identifiers, or nothing for a page that is not XML) and the analytics client keeps
// every event of a failed upload for its retry; the shipped main menu of a windowed run (not in
// lockstep) stays interactive while its configuration download stalls. One summary line per
// probe.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/GameSetup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/kits/AnalyticsClient.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Http.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "game/GameTypes.h"
#include "game/ads/AdsSequence.h"
#include "game/ads/Reader.h"
#include "game/autoplay/ScreenPaths.h"
#include "tests/engine/platform/NetworkFaults.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRewardedDefaults[] = {0, 1, 2, 3};  // Unity Ads, AdMob, Facebook, Vungle

class NetworkFaultProbe : public ::testing::Test {
protected:
    fs::path tmp = fs::temp_directory_path() /
                   ("tf-net-faults-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    tf::LogCapture log;

    void SetUp() override {
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        tf::DataFolder::SetPath(tmp.string());
        RegisterGameTypes();
        tf::Random::InitState(7);
    }
    void TearDown() override {
        tf::Settings::SetCurrent(tf::Settings{});
        tf::PlayerPrefs::Use(nullptr);
        fs::remove_all(tmp);
    }

    // One reader run against `base` in a fresh world, with a controller and identifiers kept
    // from an earlier run; what went wrong, empty when the fallback was the expected one.
    std::string ReadConfiguration(const tf::test::NetworkFault& fault) {
        tf::World world;
        auto& http = world.AddSystem<tf::HttpSystem>(tf::test::NetworkFaults::ClientOptions());
        tf::SceneManager::Install(world, tf::MemoryContent({
                                             {"build.json", R"({"scenes": ["MainMenu"]})"},
                                             {"scenes/MainMenu.json", R"({"objects": []})"},
                                         }));
        tf::PlayerPrefs::Use(tf::PreferenceStore::InMemory());
        tf::PlayerPrefs::SetString("ID_0", "kept-admob-inter");
        tf::PlayerPrefs::SetString("ID_5", "kept-unity");
        tf::Settings s;
        s.configServer = fault.base;
        s.applicationId = "com.example.triform";
        s.reachability = tf::ReachabilityOverride::Online;
        tf::Settings::SetCurrent(s);
        log.Clear();

        AdsSequence* ads = tf::GameObject::Create("AdsSequence")->AddComponent<AdsSequence>();
        Reader* reader = tf::GameObject::Create("Reader")->AddComponent<Reader>();
        // Bounded only so that a download that never ends fails instead of hanging.
        for (int i = 0; i < 1000 && !reader->isDone(); ++i) {
            world.Step(0.02f);
            http.client().Wait(20);
        }
        std::string why;
        if (!reader->isDone()) return "the download never ended";
        const bool transportFailed = fault.error != tf::HttpError::None || fault.status >= 400;
        const auto inter = ads->scenesArray[0].interstialScene->interstitialAndVideoDetails;
        const auto rewarded = ads->scenesArray[3].rewardedScene->RewardedVideoDetails;
        if (transportFailed) {
            if (log.Count("Error") != 1) why += "no \"Error\" line; ";
            if (!inter || inter->size() != 4) why += "no built-in interstitial list; ";
            std::vector<int> r;
            if (rewarded)
                for (auto v : *rewarded) r.push_back(int(v));
            if (r != std::vector<int>(std::begin(kRewardedDefaults), std::end(kRewardedDefaults)))
                why += "no built-in rewarded list; ";
            if (ads->AdIdList.AdmobInterstitialAdUnitID != "kept-admob-inter" ||
                ads->AdIdList.UnityadsAppID != "kept-unity")
                why += "stored identifiers not used; ";
            const std::string outcome =
                fault.error != tf::HttpError::None ? tf::HttpErrorName(fault.error) : "HTTP status";
            if (log.CountContaining("ad configuration not downloaded: " + outcome) != 1)
                why += "the log does not say why (" + outcome + "); ";
        } else {
            // Not XML: the parser's error, and nothing configured, not even the defaults.
            if (log.Count("Error") != 0) why += "taken for a failed download; ";
            if (inter || rewarded) why += "lists configured from a page that is not XML; ";
            if (log.CountContaining("XML") == 0) why += "no parser error logged; ";
        }
        if (tf::PlayerPrefs::GetString("ID_0") != "kept-admob-inter")
            why += "a stored identifier was overwritten; ";
        if (http.client().activeCount() != 0) why += "a transfer is left open; ";
        return why;
    }
};

TEST_F(NetworkFaultProbe, TheReaderFallsBackOnEveryFault) {
    constexpr int kTrials = 2;
    std::map<std::string, int> failures;
    std::vector<std::string> order;
    for (int trial = 0; trial < kTrials; ++trial) {
        tf::test::NetworkFaults faults;
        for (const auto& fault : faults.rows()) {
            if (trial == 0) order.push_back(fault.name);
            const std::string why = ReadConfiguration(fault);
            EXPECT_EQ(why, "") << fault.name << ", trial " << trial;
            failures[fault.name] += !why.empty();
        }
        EXPECT_EQ(faults.localHits.load(), 0);
        EXPECT_EQ(faults.certificateHits(), 0);
    }
    for (const auto& name : order)
        tf::test::PrintProbeSummary("ad configuration: " + name, kTrials, failures[name]);
}

TEST_F(NetworkFaultProbe, AnalyticsKeepsEveryEventOfAFailedUploadForItsRetry) {
    constexpr int kTrials = 2;
    constexpr int kEvents = 3;
    struct Run {
        std::string name;
        bool accepted;  // a 2xx answer, whatever its body, takes the events
        std::unique_ptr<tf::AnalyticsClient> client;
    };
    std::vector<std::unique_ptr<tf::test::NetworkFaults>> servers;
    std::vector<Run> runs;
    for (int trial = 0; trial < kTrials; ++trial) {
        servers.push_back(std::make_unique<tf::test::NetworkFaults>());
        for (const auto& fault : servers.back()->rows()) {
            tf::AnalyticsClientOptions o;
            o.endpoint = fault.base + "collect";
            o.publicAddresses = tf::test::NetworkFaults::ClientOptions().publicAddresses;
            o.wallClock = [] { return 1766543210.0; };
            auto client = std::make_unique<tf::AnalyticsClient>(o);
            client->SetConsent([] { return true; });
            for (int e = 0; e < kEvents; ++e)
                EXPECT_TRUE(client->LogEvent("level_start", {{"level_name", "Level1"}}));
            client->FlushSoon();
            client->Tick(0);
            runs.push_back({fault.name, fault.error == tf::HttpError::None && fault.status < 300,
                            std::move(client)});
        }
    }
    // Real time stands still at 0, so a failed upload is not tried again within the loop.
    // The loop's bound (each pass waits about 1 ms per client) only keeps it from hanging.
    for (int i = 0; i < 3000; ++i) {
        bool any = false;
        for (auto& r : runs) {
            r.client->http().Wait(1);
            r.client->Tick(0);
            any |= r.client->uploading();
        }
        if (!any) break;
    }
    std::map<std::string, int> failures;
    for (auto& r : runs) {
        std::string why;
        if (r.client->uploading()) why += "the upload never ended; ";
        const size_t left = r.client->queue().count();
        if (r.accepted) {
            if (left != 0) why += "events kept after a 2xx answer; ";
        } else {
            if (left != size_t(kEvents)) why += std::to_string(left) + " events kept; ";
            if (r.client->consecutiveFailures() != 1) why += "not counted as a failure; ";
            if (r.client->nextUploadAt() != 2) why += "no retry after 2 s; ";
        }
        EXPECT_EQ(why, "") << r.name;
        failures[r.name] += !why.empty();
    }
    for (const auto& fault : servers.front()->rows())
        tf::test::PrintProbeSummary("analytics: " + fault.name, kTrials, failures[fault.name]);
    for (const auto& s : servers) EXPECT_EQ(s->localHits.load(), 0);
}

// The windowed game pumps its transfers and never waits for one: the shipped main menu's frames
// keep coming and its buttons answer while the configuration server takes the connection and
// says nothing. A frame that waited for the download would end it (by the speed limit) first.
TEST_F(NetworkFaultProbe, TheMainMenuStaysInteractiveWhileItsDownloadStalls) {
    constexpr int kTrials = 2;
    int failures = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        tf::test::NetworkFaults faults;
        const tf::test::NetworkFault& stall = faults.rows().front();
        ASSERT_EQ(stall.name, "stall");
        tf::PlayerPrefs::Use(tf::PreferenceStore::InMemory());
        tf::Screen::SetSize(1920, 1080);
        tf::Settings s;
        s.configServer = stall.base;
        s.applicationId = "com.example.triform";
        s.reachability = tf::ReachabilityOverride::Online;
        tf::Settings::SetCurrent(s);

        tf::World world;
        tf::app::Options o;
        o.contentDir = TRIFORM_CONTENT_DIR;
        tf::app::WorldOutputs outputs;
        outputs.lockstep = false;  // as the windowed game runs
        auto game = tf::app::AssembleGameWorld(world, o, std::move(outputs));
        std::string error;
        ASSERT_TRUE(tf::app::LoadFirstScene(world, o, &error)) << error;
        ASSERT_NE(game.http, nullptr);
        std::string why;
        auto step = [&](int frames) {
            for (int i = 0; i < frames; ++i) world.Step(1.0f / 60.0f);
        };
        auto stalled = [&] { return game.http->client().activeCount() == 1; };
        // A first launch: the language, the privacy notice, then Play, a third of a second of
        // frames before each (few, so that a slow build stays well inside the stall's 5 s).
        const long start = world.frameCount();
        for (const std::string& path :
             {autoplay::paths::kEnglish, autoplay::paths::kAgree, autoplay::paths::kPlay}) {
            step(20);
            if (!stalled()) why += "the download ended before " + path + " was tapped; ";
            if (!game.events.TapPath(path)) why += path + " not tappable; ";
        }
        if (world.frameCount() - start != 60) why += "frames were skipped; ";
        if (!stalled()) why += "the download ended before the tap on Play was handled; ";
        // Bounded only so that a load that never finishes fails instead of hanging.
        for (int i = 0; i < 3000 && tf::SceneManager::GetActiveScene().name != "LevelSelection";
             ++i) {
            step(1);
            game.http->client().Wait(1);
        }
        if (tf::SceneManager::GetActiveScene().name != "LevelSelection")
            why += "Play did not lead to the level selection; ";
        EXPECT_EQ(why, "") << "trial " << trial;
        failures += !why.empty();
    }
    tf::test::PrintProbeSummary("start-up under a stalled download", kTrials, failures);
}

}  // namespace
}  // namespace game::test
