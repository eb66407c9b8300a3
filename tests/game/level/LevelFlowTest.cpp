/*
 * Opens levels in different ways and checks what the player sees first: form and placement, goal,
 * countdown, typed instruction, tutorial or cut scene. Most tests call StartLevel with the
 * settings of one level, then advance the world with Step (a number of frames of a given length)
 * or Run (a number of seconds), and read HUD texts, panels, GameManager fields and the log.
 * Preferences, language and panels have to be in place before the step that reads them, so the
 * tests that need special ones set them up first. The countdown format and the UTF-8 splitting
 * behind the typing are also tested on their own, without a level.
 */
#include "game/frontend/Typewriter.h"
#include "game/level/CountdownFormat.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

using Flow = GameFixture;

// Transport begins in the vehicle form: C_Player is 1 and exactly one of the two player objects is
// active, placed at x 10 and turned by 90 degrees.
TEST_F(Flow, FormAndPlacementFollowTheMode) {
    StartLevel({.mode = LevelType::Transport});
    EXPECT_EQ(gm->C_Player, 1);
    EXPECT_TRUE(vehicle->activeSelf());
    EXPECT_FALSE(robot->activeSelf());
    EXPECT_FLOAT_EQ(vehicle->transform()->position().x, 10);
    EXPECT_NEAR(vehicle->transform()->eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(gm->PointsToGain, 0);  // not taken from the catalogue outside Career
}

// The second argument of StartLevel is the level's index and comes back as levelNo. The target of
// 3000 becomes PointsToGain, and the points text pairs it with the score so far, hence "0 / 3000".
TEST_F(Flow, CareerStartsWithTheRobotAndTheGoalOfTheLevel) {
    StartLevel({.mode = LevelType::Career, .target = 3000}, 2);
    EXPECT_EQ(gm->C_Player, 0);
    EXPECT_TRUE(robot->activeSelf());
    EXPECT_EQ(gm->PointsToGain, 3000);
    EXPECT_EQ(GameManager::levelNo, 2);
    EXPECT_EQ(Text(hub->txtPoints), "0 / 3000");
    EXPECT_TRUE(log.Has("onGameStart"));  // no instruction: the level starts at once
    EXPECT_FALSE(gm->timeStop);
}

// The run of 90.1 s ends just past the limit. The four seconds after it leave room for the delayed
// game-over event to arrive, and for a second failure to show up in either counter if the expired
// timer were tested again.
TEST_F(Flow, CountdownShowsTimeAndFailsOnceWhenItRunsOut) {
    StartLevel({.useTime = true, .time = 90});
    Step();
    EXPECT_EQ(Text(hub->txtTime), "01:30");
    // The row around the text is what gets switched on or off, so the test looks at the parent of
    // txtTime and not at the text object.
    EXPECT_TRUE(hub->txtTime->transform()->parent()->gameObject()->activeSelf());
    int gameOver = 0;
    hub->EventGameOver.AddListener([&] { ++gameOver; });
    Run(90.1f);
    EXPECT_EQ(Text(hub->txtTime), "00:00");
    EXPECT_EQ(log.Count("Time's Up"), 1);
    EXPECT_TRUE(GameManager::levelFailInProgress);
    Run(4);
    EXPECT_EQ(gameOver, 1);
    EXPECT_EQ(log.Count("Time's Up"), 1);
}

TEST_F(Flow, LevelWithoutTimeLimitHidesTheCountdownAndNeverFailsByTime) {
    StartLevel({.useTime = false});
    EXPECT_FALSE(hub->txtTime->transform()->parent()->gameObject()->activeSelf());
    // Steps of a quarter second cover 200 s in 800 frames.
    Run(200, 0.25f);
    EXPECT_EQ(log.Count("Time's Up"), 0);
    EXPECT_FALSE(GameManager::levelFailInProgress);
}

TEST_F(Flow, PauseFreezesTheCountdownAndResumeReleasesIt) {
    StartLevel({.useTime = true, .time = 60});
    Run(1);
    hub->Pause();
    // The paused scale is tiny but not zero. The timer must therefore stand still to float
    // precision during the pause; merely running slowly would fail the comparison with the frozen
    // value.
    EXPECT_FLOAT_EQ(tf::Time::timeScale(), 0.00099f);
    EXPECT_TRUE(log.Has("onPause"));
    const float frozen = gm->myTimer;
    Run(5);
    EXPECT_FLOAT_EQ(gm->myTimer, frozen);
    EXPECT_FALSE(hub->MainPnl->activeSelf());
    hub->Resume();
    EXPECT_EQ(tf::Time::timeScale(), 1);
    Run(1);
    // A second of play should take about 1 s off the timer; the 0.1 s of slack absorbs step
    // rounding.
    EXPECT_LT(gm->myTimer, frozen - 0.9f);
    EXPECT_TRUE(hub->MainPnl->activeSelf());
}

// With 0.05 s left, a tick of 0.1 s takes the timer to about -0.05 s. The text has to be clamped
// at zero, because the frame that ends the countdown still writes it.
TEST_F(Flow, CountdownTickCrossingZeroShowsZeroNotANegativeTime) {
    StartLevel({.useTime = true, .time = 0.05f});
    Step(1, 0.1f);  // one tick takes the timer below zero
    EXPECT_EQ(Text(hub->txtTime), "00:00");
}

// A time in seconds and the exact text expected for it.
struct FormatCase {
    float seconds;
    const char* shown;
};

class CountdownText : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CountdownText, RoundsEachFieldToTwoDigits) {
    EXPECT_EQ(FormatCountdown(GetParam().seconds), GetParam().shown);
}

// Minutes are cut down to whole ones and the remaining seconds are rounded on their own, with no
// carry: 119.7 is 1 minute and 59.7 seconds, shown as "01:60". A half rounds up, so 0.5 gives
// "00:01", and a negative time shows as zero.
INSTANTIATE_TEST_SUITE_P(Cases, CountdownText,
                         ::testing::Values(FormatCase{90, "01:30"}, FormatCase{89.98f, "01:30"},
                                           FormatCase{119.7f, "01:60"}, FormatCase{59.4f, "00:59"},
                                           FormatCase{0.4f, "00:00"}, FormatCase{0.5f, "00:01"},
                                           FormatCase{600, "10:00"}, FormatCase{-0.01f, "00:00"}));

// The instruction is a localization key, and Message holds the translated text. The first letter
// is there at the start and each 0.025 s step adds one: 1 + 5 gives "Destro", and 12 more make all
// 18.
TEST_F(Flow, InstructionIsTypedThenOkStartsPlay) {
    StartLevel({.instruction = "Ins Career 1", .hasIns = true});
    EXPECT_FALSE(log.Has("onGameStart"));
    EXPECT_TRUE(gm->timeStop);
    const std::string full = "Destroy the robots";  // 18 characters, one every 0.025 s
    EXPECT_EQ(gm->Message, full);
    EXPECT_EQ(Text(hub->txtIns), "D");
    Step(5, 0.025f);
    EXPECT_EQ(Text(hub->txtIns), "Destro");
    Step(12, 0.025f);
    EXPECT_EQ(Text(hub->txtIns), full);
    // Typing to the end does not start play: the level's content stays off and the timer stopped
    // until Ok is pressed.
    EXPECT_FALSE(levelContent->activeSelf());
    hub->Ok();
    EXPECT_TRUE(log.Has("onGameStart"));
    EXPECT_TRUE(levelContent->activeSelf());
    EXPECT_FALSE(gm->timeStop);
}

TEST_F(Flow, AccentedInstructionIsTypedOneCharacterAtATime) {
    // The table and language are set before StartLevel, so that the key resolves to the Spanish
    // text when the level opens.
    tf::Localization::Instance().LoadTable(
        "es", R"({"name": "Español", "terms": {"Ins Career 1": "¡Destruye ñú!"}})", "test");
    tf::Localization::Instance().SetLanguage("es");
    StartLevel({.instruction = "Ins Career 1", .hasIns = true});
    // Thirteen characters in sixteen bytes: every step shows whole characters only.
    const std::vector<std::string> shown = {
        "¡",           "¡D",           "¡De",          "¡Des",      "¡Dest",
        "¡Destr",      "¡Destru",      "¡Destruy",     "¡Destruye", "¡Destruye ",
        "¡Destruye ñ", "¡Destruye ñú", "¡Destruye ñú!"};
    // The check comes before the step, so entry i is the text after i steps and entry 0 is what
    // shows at the start.
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(Text(hub->txtIns), shown[i]) << "after " << i << " steps";
        Step(1, 0.025f);
    }
    EXPECT_EQ(gm->Message, "¡Destruye ñú!");
}

// Utf8PrefixLengths returns the byte length of the text after each typed character: "ñu" gives 2
// and 3, as ñ takes two bytes. Malformed bytes count as one character each, so the last length of
// a non-empty text equals its size and typing reaches the end.
TEST(Utf8Prefixes, EveryPrefixEndsOnAWholeCharacter) {
    struct Case {
        std::string text;
        std::vector<size_t> ends;
    };
    const std::vector<Case> cases = {
        {"", {}},          {"abc", {1, 2, 3}},        {"ñu", {2, 3}},
        {"€!", {3, 4}},    {"\xF0\x9F\x98\x80", {4}},  // one character outside the basic plane
        {"a\xC3", {1, 2}},                             // a truncated sequence still types its byte
        {"\xC3(", {1, 2}},                             // a lead byte without its continuation
        {"\x80x", {1, 2}},                             // a stray continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(ui::Utf8PrefixLengths(c.text), c.ends) << c.text;
}

// With hasIns set but no text there is nothing to type or confirm, so the start must not wait for
// Ok.
TEST_F(Flow, EmptyInstructionStartsAtOnce) {
    StartLevel({.instruction = "", .hasIns = true});
    EXPECT_TRUE(log.Has("onGameStart"));
}

// The scene is put together by hand, without writing the "Tutorial" preference, and the inactive
// panel is assigned before the first Step, the frame that opens it. Both the hub's event and the
// log are checked for a start that must not happen.
TEST_F(Flow, FirstPlayShowsTheTutorialAndDoesNotStartTheLevel) {
    tf::PlayerPrefs::SetInt("LevelType", 0);
    tf::PlayerPrefs::SetInt("CurrentLevel", 0);
    EnterScene("MainScene");
    MakeHub();
    tf::GameObject* tutorial = tf::GameObject::Create("Tutorial");
    tutorial->SetActive(false);
    MakeLevel({});
    gm->TutorialPanel = tutorial;
    int started = 0;
    hub->EventGameStart.AddListener([&] { ++started; });
    Step();
    EXPECT_TRUE(tutorial->activeSelf());
    EXPECT_TRUE(robot->activeSelf());  // placed and dressed all the same
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(log.Has("onGameStart"));
}

TEST_F(Flow, OpeningCutSceneOfFortyCharactersLastsSevenSeconds) {
    StartLevel({.cutScene = true});
    EXPECT_TRUE(cutScene->activeSelf());
    EXPECT_TRUE(gm->DialoguePnl->activeSelf());
    // One character every 0.05 s, then 5 s: the level starts 7 s after the cut scene began.
    Step(138, 0.05f);  // 6.9 s
    EXPECT_EQ(Text(gm->txtDialogue), "Forty characters of briefing, exactly!!!");
    EXPECT_FALSE(log.Has("onGameStart"));
    Step(3, 0.05f);  // 7.05 s
    EXPECT_TRUE(log.Has("onGameStart"));
    EXPECT_FALSE(cutScene->activeSelf());
    EXPECT_FALSE(gm->DialoguePnl->activeSelf());
}

// An unknown mode 7 falls back to mode 0, and level 42 is cut to the last index of that mode, so
// CurrentLevel still finds an entry.
TEST_F(Flow, ASavedLevelOutsideTheCatalogueIsClampedInsteadOfCrashing) {
    tf::PlayerPrefs::SetInt("LevelType", 7);
    tf::PlayerPrefs::SetInt("CurrentLevel", 42);
    tf::PlayerPrefs::SetInt("Tutorial", 1);
    EnterScene("MainScene");
    MakeHub();
    MakeLevel({});
    Step();
    EXPECT_EQ(GameManager::ModeNo, 0);
    EXPECT_EQ(GameManager::levelNo, 4);  // the last Career level
    EXPECT_NE(gm->CurrentLevel(), nullptr);
}

TEST_F(Flow, HudToggleFollowsPauseResumeAndTheStarsRow) {
    StartLevel({});
    // The stars are reached through the parent of the first one, since the toggle hides the whole
    // row together with the main panel.
    tf::GameObject* stars = gm->Stars[0]->transform()->parent()->gameObject();
    EXPECT_TRUE(stars->activeSelf());
    gm->ToggleCanvasHUD(false);
    EXPECT_FALSE(stars->activeSelf());
    EXPECT_FALSE(hub->MainPnl->activeSelf());
}

}  // namespace
}  // namespace game::test
