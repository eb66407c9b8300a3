// Every scene of the build list loads headless on its own, runs a few seconds of game time with
// the stick pushed forward, and logs no warning or error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/GameSetup.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"
#include "engine/scene/SceneManager.h"

namespace {

namespace fs = std::filesystem;

// Runs one test per scene name against an empty temporary data folder, so saved settings or
// preferences cannot influence the result. The world lives in an inner scope and is torn down
// before the global settings, preferences and folder are reset.
class SceneSmoke : public ::testing::TestWithParam<const char*> {};

TEST_P(SceneSmoke, LoadsAndRunsWithoutWarnings) {
    // Process id and scene name keep test processes running side by side out of each other's
    // folders.
    const fs::path dir = fs::temp_directory_path() /
                         ("triform-smoke-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::remove_all(dir);
    fs::create_directories(dir);
    tf::DataFolder::SetPath(dir.string());
    tf::Settings::SetCurrent(tf::Settings::Load(TRIFORM_CONTENT_DIR, dir.string()));
    ASSERT_TRUE(tf::PlayerPrefs::Open(dir.string()));
    tf::PlayerPrefs::SetInt("Tutorial", 1);
    // Created before the world and read after its end, so messages from loading and teardown count
    // too.
    tf::LogCapture log;
    {
        tf::World world;
        tf::app::Options o;
        o.contentDir = TRIFORM_CONTENT_DIR;
        o.scene = GetParam();
        tf::app::GameWorld game = tf::app::AssembleGameWorld(world, o);
        std::string error;
        ASSERT_TRUE(tf::app::LoadFirstScene(world, o, &error)) << error;
        game.scripted().SetAxis("Vertical", 1);
        // 180 frames of 1/60 s make 3 s.
        for (int i = 0; i < 180; ++i) world.Step(1.0f / 60);
        EXPECT_GT(world.objects().size(), 5u);
    }
    tf::Settings::SetCurrent(tf::Settings{});
    tf::PlayerPrefs::Close();
    fs::remove_all(dir);
    for (const auto& line : log.Lines(tf::LogLevel::Warning)) ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(BuildList, SceneSmoke,
                         ::testing::Values("MainMenu", "LevelSelection", "Loading", "MainScene"));

}  // namespace
