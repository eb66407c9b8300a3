/*
 * Checks how Settings are built up from defaults and JSON files, and what is logged when a file or
 * a value is bad. Load merges the content folder's file, then the data folder's, then an optional
 * named file, each later one winning setting by setting. A bad value costs only that setting,
 * which keeps what it had before, while the rest of the file still applies. LogCapture collects
 * the messages, whose wording is part of what is tested. SetCurrent publishes settings to the
 * whole process, so the test using it puts the defaults back.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Settings.h"
#include "tests/engine/platform/TempDir.h"

using namespace tf;

namespace {

TEST(Settings, DefaultsHoldNoAddressOrIdentifier) {
    Settings s;
    EXPECT_EQ(s.applicationId, "");
    EXPECT_EQ(s.configServer, "");
    EXPECT_EQ(s.privacyPolicyPage, "");
    EXPECT_EQ(s.analyticsEndpoint, "");
    EXPECT_EQ(s.reachability, ReachabilityOverride::Auto);
    EXPECT_FALSE(s.allowCleartextHttp);
}

TEST(Settings, TheShippedFileLoadsCleanAndFillsEverySetting) {
    LogCapture cap;
    Settings s = Settings::Load(TRIFORM_CONTENT_DIR, "");
    // The streamed text is evaluated only when the check fails, and then at least one line has
    // been captured for the index to find.
    EXPECT_EQ(cap.CountAtLeast(LogLevel::Warning), 0) << cap.Lines()[0];
    EXPECT_FALSE(s.applicationId.empty());
    EXPECT_FALSE(s.configServer.empty());
    EXPECT_FALSE(s.privacyPolicyPage.empty());
    EXPECT_FALSE(s.developerPage.empty());
    EXPECT_FALSE(s.gamePage.empty());
    EXPECT_FALSE(s.analyticsEndpoint.empty());
    EXPECT_FALSE(s.language.empty());
    // Units are looked up by name, and an unknown name yields empty text, so a misspelt name fails
    // here just as a missing value does.
    for (const char* unit :
         {"admobTestInterstitial", "admobTestRewarded", "admobTestBanner",
          "audienceTestInterstitial", "audienceTestRewarded", "vungleAppId",
          "vungleInterstitialPlacement", "vungleRewardedPlacement", "vungleSharedPlacement"})
        EXPECT_FALSE(s.ads.Unit(unit).empty()) << unit;
}

TEST(Settings, DataFolderOverridesContentAndTheGivenFileOverridesBoth) {
    test::TempDir content, data;
    ASSERT_TRUE(DataFolder::AtomicWriteFile(
        content / "settings.json",
        R"({"applicationId": "a.b", "language": "en", "windowWidth": 800, "adsTestMode": true,
            "textureBudgetMiB": 64})"));
    ASSERT_TRUE(DataFolder::AtomicWriteFile(data / "settings.json",
                                            R"({"language": "de", "reachability": "offline"})"));
    ASSERT_TRUE(DataFolder::AtomicWriteFile(data / "extra.json", R"({"adsTestMode": false})"));
    LogCapture cap;
    // Trace of the layers: language is "en" from content, then "de" from data; adsTestMode is true
    // from content, then false from extra.json; windowWidth 800 is set in content alone and
    // survives both later merges.
    Settings s = Settings::Load(content.path(), data.path(), data / "extra.json");
    EXPECT_EQ(cap.CountAtLeast(LogLevel::Warning), 0);
    EXPECT_EQ(s.applicationId, "a.b");
    EXPECT_EQ(s.language, "de");
    EXPECT_EQ(s.windowWidth, 800);
    // No file sets the height, so this is the built-in default.
    EXPECT_EQ(s.windowHeight, 720);
    EXPECT_EQ(s.textureBudgetMiB, 64);
    EXPECT_EQ(s.reachability, ReachabilityOverride::Offline);
    EXPECT_FALSE(s.adsTestMode);
}

TEST(Settings, UnknownAndMistypedSettingsAreReportedByNameAndIgnored) {
    Settings s;
    // Differs from the default, so the check below can tell a kept value from one that was reset.
    s.windowWidth = 1000;
    LogCapture cap;
    // Returns true although seven of the eight settings are refused: the result tells whether the
    // text could be read as settings, not whether each one was accepted.
    ASSERT_TRUE(s.MergeJson(R"({
        "applicationID": "typo",
        "windowWidth": "wide",
        "windowHeight": 20,
        "adsTestMode": 1,
        "reachability": "sometimes",
        "configServer": 8765,
        "textureBudgetMiB": 99999999999,
        "language": "es"
    })",
                            "user.json"));
    // Setting names are case-sensitive: "applicationID" is not applicationId.
    EXPECT_TRUE(cap.Has("settings: unknown setting 'applicationID' in user.json (ignored)"));
    EXPECT_TRUE(cap.Has(
        "settings: 'windowWidth' in user.json must be a whole number of pixels from 64 to 16384 "
        "(ignored)"));
    // 20 is a whole number, so it is refused for its size and not for its type.
    EXPECT_EQ(cap.CountContaining("'windowHeight' in user.json must be"), 1);
    EXPECT_TRUE(cap.Has("settings: 'adsTestMode' in user.json must be true or false (ignored)"));
    EXPECT_EQ(cap.CountContaining("'reachability' in user.json must be"), 1);
    EXPECT_TRUE(cap.Has("settings: 'configServer' in user.json must be text (ignored)"));
    EXPECT_TRUE(cap.Has(
        "settings: 'textureBudgetMiB' in user.json must be a whole number of MiB from 16 to 65536 "
        "(ignored)"));
    // One warning for each refused setting, and none for the valid language.
    EXPECT_EQ(cap.CountAtLeast(LogLevel::Warning), 7);
    // 99999999999 does not fit in 32 bits; the default stays, not a truncated or clamped number.
    EXPECT_EQ(s.textureBudgetMiB, 512);
    EXPECT_EQ(s.windowWidth, 1000);
    EXPECT_EQ(s.windowHeight, 720);
    EXPECT_TRUE(s.adsTestMode);
    EXPECT_EQ(s.applicationId, "");
    EXPECT_EQ(s.language, "es");  // the good ones still apply
}

// The ads object is checked member by member, down into fillBy and units. All its faults are
// joined into a single message, while valid members are applied.
TEST(Settings, TheAdSettingsReportEachBadMemberAndApplyTheRest) {
    Settings s;
    LogCapture cap;
    ASSERT_TRUE(s.MergeJson(R"({"ads": {
        "fillRate": 1.5, "fillBy": {"AdMob": 0.25, "Other": "half"}, "latencySeconds": 2,
        "rewardSeconds": -1, "seed": 9, "inspector": "yes", "childDirected": true,
        "units": {"admobTestBanner": "b", "nosuchunit": "x"}, "colour": 1}})",
                            "user.json"));
    // Members are reported in name order.
    EXPECT_TRUE(cap.Has(
        "settings: 'ads' in user.json must be an object of known ad settings, but 'colour' is "
        "unknown; 'fillBy.Other' must be a number from 0 to 1; 'fillRate' must be a number from 0 "
        "to 1; 'inspector' must be true or false; 'rewardSeconds' must be seconds from 0 to 600; "
        "'units.nosuchunit' must be a known unit name with a text (ignored)"))
        << cap.Lines()[0];
    // 1.5 lies outside 0 to 1, so the default of 1 remains; it is not the result of clamping.
    EXPECT_EQ(s.ads.fillRate, 1);
    EXPECT_EQ(s.ads.fillBy.at("AdMob"), 0.25);
    // Within fillBy, the bad entry is dropped without losing its valid neighbour AdMob.
    EXPECT_EQ(s.ads.fillBy.count("Other"), 0u);
    EXPECT_EQ(s.ads.latencySeconds, 2);
    EXPECT_EQ(s.ads.rewardSeconds, 5);
    EXPECT_EQ(s.ads.seed, 9);
    EXPECT_FALSE(s.ads.inspector);
    EXPECT_TRUE(s.ads.childDirected);
    EXPECT_EQ(s.ads.Unit("admobTestBanner"), "b");
    EXPECT_EQ(s.ads.Unit("nosuchunit"), "");
    // With the wrong type for ads as a whole there are no members to go through, so a shorter
    // message is logged; the merge itself still succeeds.
    ASSERT_TRUE(s.MergeJson(R"({"ads": []})", "other.json"));
    EXPECT_TRUE(cap.Has("settings: 'ads' in other.json must be an object (ignored)"));
}

TEST(Settings, BrokenOrMissingFilesAreReportedWithTheirPath) {
    test::TempDir dir;
    ASSERT_TRUE(DataFolder::AtomicWriteFile(dir / "bad.json", "{\"language\": "));
    ASSERT_TRUE(DataFolder::AtomicWriteFile(dir / "list.json", "[1, 2]"));
    Settings s;
    LogCapture cap;
    EXPECT_FALSE(s.MergeFile(dir / "bad.json", true));
    EXPECT_TRUE(cap.Has("settings: " + (dir / "bad.json") +
                        " is not valid JSON; its settings are ignored"));
    // A list is valid JSON, but settings need an object at the top level, so this fails as well.
    EXPECT_FALSE(s.MergeFile(dir / "list.json", true));
    EXPECT_EQ(cap.CountContaining(dir / "list.json"), 1);
    EXPECT_FALSE(s.MergeFile(dir / "absent.json", true));
    EXPECT_TRUE(cap.Has("settings: file " + (dir / "absent.json") + " not found"));
    // Drops the earlier reports so that the count below covers the optional file alone.
    cap.Clear();
    EXPECT_TRUE(s.MergeFile(dir / "absent.json", false));  // an optional file may be missing
    EXPECT_EQ(cap.records().size(), 0u);
}

// SetCurrent also passes the reachability setting on to Reachability, so no separate SetOverride
// call is needed.
TEST(Settings, CurrentSettingsApplyTheReachabilityOverride) {
    Settings s;
    s.reachability = ReachabilityOverride::Offline;
    Settings::SetCurrent(s);
    EXPECT_FALSE(Reachability::IsReachable());
    s.reachability = ReachabilityOverride::Online;
    Settings::SetCurrent(s);
    EXPECT_TRUE(Reachability::IsReachable());
    Settings::SetCurrent(Settings{});
    EXPECT_EQ(Reachability::currentOverride(), ReachabilityOverride::Auto);
}

}  // namespace
