// A world whose scene manager reads scenes held in memory, with engine assets (materials,
// textures, clips) in a scratch content folder on disk that is the content root.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/anim/AnimReflect.h"
#include "engine/audio/AudioReflect.h"
#include "engine/input/InputReflect.h"
#include "engine/kits/EngineAssets.h"
#include "engine/kits/KitReflect.h"
#include "engine/loc/LocReflect.h"
#include "engine/nav/NavReflect.h"
#include "engine/physics/PhysicsReflect.h"
#include "engine/render/RenderReflect.h"
#include "engine/render/Screen.h"
#include "engine/scene/ContentRoot.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiReflect.h"

namespace tf::test {

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file can be read at once. Binary mode keeps the wave bytes as they are.
    std::ofstream(p, std::ios::binary) << bytes;
}

// A mono 16-bit PCM wave of `frames` samples of a square wave.
inline std::string WaveBytes(int frames, int rate = 22050) {
    // RIFF numbers are little-endian, lowest byte first: 882 becomes 72 03 00 00 in hex.
    auto u32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    // The sign flips every 20 samples, starting negative, so a period is 40 samples, about 551 Hz
    // at the default rate.
    for (int i = 0; i < frames; ++i) data += u16(uint16_t((i / 20) % 2 ? 8000 : -8000));
    // The 36 counts the header bytes after the size field: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's own header. With 441 frames the data takes 882 bytes and the
    // field holds 918.
    return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
           u32(uint32_t(rate)) + u32(uint32_t(rate * 2)) + u16(2) + u16(16) + "data" +
           u32(uint32_t(data.size())) + data;
}

// Every engine module's types, in the executable's order.
inline void RegisterEngineModules() {
    RegisterPhysicsTypes();
    RegisterNavTypes();
    RegisterAudioTypes();
    RegisterAnimTypes();
    RegisterInputTypes();
    RegisterLocTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterKitTypes();
}

// A test puts its scenes into `files` and then calls Load, which replaces the world and reads the
// scene from memory.
class KitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes running side by side out of each
        // other's folders.
        assets = std::filesystem::temp_directory_path() /
                 ("tf-kits-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(assets);
        WriteFile(assets / "textures/TestStripes.json",
                  R"({"procedural": "stripes size=16 a=#ff0000 b=#0000ff count=4",
                      "filter": "Nearest"})");
        WriteFile(assets / "materials/TestSteel.json",
                  R"({"color": "#8090A0", "emission": [0.1, 0.2, 0.3], "lit": true,
                      "blend": "Alpha", "tiling": [2, 3],
                      "textures": [null, "TestStripes"], "look": 1})");
        WriteFile(assets / "materials/TestBroken.json", R"({"color": "#FFFFFF", "shine": 2})");
        WriteFile(assets / "audio/beep.wav", WaveBytes(441));
        ContentRoot::SetDirectory(assets.string());
        // This runs before every test, so the registration functions are called repeatedly in one
        // process.
        RegisterEngineModules();
        Screen::SetSize(1920, 1080);
    }
    void TearDown() override {
        // The world goes first, so its objects are gone before the asset cache is emptied and the
        // files are deleted.
        world.reset();
        EngineAssets::Clear();
        std::filesystem::remove_all(assets);
    }

    SceneManager& Start() {
        // The old world is destroyed before the new one is constructed; assigning alone would let
        // both exist for a moment.
        world.reset();
        world = std::make_unique<World>();
        return SceneManager::Install(*world, MemoryContent(files, "content"));
    }
    // Loads scenes/NAME.json at once; fails the test with the first error if it does not load.
    bool Load(const std::string& name) {
        SceneManager& sm = Start();
        const bool ok = sm.LoadSceneNow(name);
        // The failure is not fatal, so a caller wraps Load in ASSERT_TRUE to stop before it uses
        // objects that were not loaded.
        if (!ok) ADD_FAILURE() << (sm.lastErrors().empty() ? "no error" : sm.lastErrors()[0]);
        return ok;
    }

    std::filesystem::path assets;
    std::map<std::string, std::string> files{{"build.json", R"({"scenes": []})"}};
    std::unique_ptr<World> world;
};

}  // namespace tf::test
