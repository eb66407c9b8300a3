// One content root serves the scenes and every asset cache, so a test can hand a whole level's
// assets from memory, and a change of root makes every cache forget what the old one served.
#include <map>
#include <string>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/kits/EngineAssets.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ContentRoot.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/kits/KitsFixture.h"

namespace tf::test {
namespace {

// Everything one level needs, as a map from path to file content. The colour is spliced into the
// material, so RoomFiles("#FF0000") yields {"color": "#FF0000"}, and two roots built here can be
// told apart by the paint they serve.
std::map<std::string, std::string> RoomFiles(const std::string& paint) {
    return {
        {"build.json", R"({"scenes": ["Room"]})"},
        {"scenes/Room.json", R"({"objects": [
          {"name": "Crate", "components": [
            {"type": "MeshFilter", "mesh": "box"},
            {"type": "MeshRenderer", "materials": ["Paint"]},
            {"type": "AudioSource", "clip": "beep"},
            {"type": "Animator", "controller": "hero/hero"}]}]})"},
        {"materials/Paint.json", R"({"color": ")" + paint + R"("})"},
        {"audio/beep.wav", WaveBytes(300)},
        {"hero/wave.clip.json", R"({"length": 0.5})"},
        {"hero/hero.controller.json", R"({"states": [{"name": "Wave", "clip": "hero/wave"}]})"},
    };
}

class ContentRootTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineModules(); }
    void TearDown() override {
        // The world goes first, while the content its objects came from is still in place. The
        // root is shared by the whole process, so it is then set back for the tests that follow.
        world.reset();
        ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
    }
    std::unique_ptr<World> world = std::make_unique<World>();
};

TEST_F(ContentRootTest, OneSourceInMemoryServesTheSceneAndItsMaterialSoundAndAnimation) {
    LogCapture log;
    // The root has to be set before the scene manager is installed, because the manager is handed
    // whatever ContentRoot::Get() returns at that moment.
    ContentRoot::Set(MemoryContent(RoomFiles("#FF0000"), "memory"));
    SceneManager& sm = SceneManager::Install(*world, ContentRoot::Get());
    // The error list is checked before its first entry is read, since indexing an empty list is
    // undefined.
    ASSERT_TRUE(sm.LoadSceneNow("Room")) << (sm.lastErrors().empty() ? "" : sm.lastErrors()[0]);
    world->Step(0.02f);

    GameObject* crate = GameObject::Find("Crate");
    ASSERT_NE(crate, nullptr);
    MaterialPtr paint = crate->GetComponent<MeshRenderer>()->sharedMaterial();
    ASSERT_TRUE(paint);
    EXPECT_NEAR(paint->color.r, 1.0f, 1e-4f);
    EXPECT_NEAR(paint->color.g, 0.0f, 1e-4f);
    ASSERT_TRUE(crate->GetComponent<AudioSource>()->clip);
    // Matches the 300 passed to WaveBytes, so the sound was really decoded from memory.
    EXPECT_EQ(crate->GetComponent<AudioSource>()->clip->frames(), 300);
    EXPECT_EQ(crate->GetComponent<Animator>()->currentStateName(), "Wave");
    ASSERT_TRUE(AnimAssets::Clip("hero/wave"));
    EXPECT_FLOAT_EQ(AnimAssets::Clip("hero/wave")->length, 0.5f);
    // The audio cache takes the path below the root, whereas EngineAssets takes the bare name
    // "beep" and looks in the audio folder itself.
    EXPECT_TRUE(AudioAssets::Clip("audio/beep"));
    EXPECT_TRUE(EngineAssets::Exists("material", "Paint"));
    EXPECT_TRUE(EngineAssets::Exists("audioclip", "beep"));
    EXPECT_FALSE(EngineAssets::Exists("material", "Steel"));
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0);
}

TEST_F(ContentRootTest, ANewRootIsReadAfreshByEveryCache) {
    ContentRoot::Set(MemoryContent(RoomFiles("#FF0000"), "memory"));
    std::string error;
    // These three loads fill the caches. Without them the later checks would pass even if a change
    // of root cleared nothing.
    ASSERT_TRUE(EngineAssets::LoadMaterial("Paint", error)) << error;
    ASSERT_TRUE(AnimAssets::Clip("hero/wave"));
    ASSERT_TRUE(AudioAssets::Clip("audio/beep"));

    // The same names from another source: the new files, and what it lacks is missing.
    auto files = RoomFiles("#0000FF");
    files.erase("hero/wave.clip.json");
    files.erase("audio/beep.wav");
    ContentRoot::Set(MemoryContent(files, "other"));
    // Begins after the change of root, so the counts below cover only the lookups that follow.
    LogCapture log;
    MaterialPtr blue = EngineAssets::LoadMaterial("Paint", error);
    ASSERT_TRUE(blue) << error;
    EXPECT_NEAR(blue->color.b, 1.0f, 1e-4f);
    EXPECT_FALSE(AnimAssets::Clip("hero/wave"));
    EXPECT_FALSE(AudioAssets::Clip("audio/beep"));
    EXPECT_EQ(log.CountContaining("other/hero/wave.clip.json: cannot read animation clip"), 1);
    // The file that was removed is a .wav, but the message names the .ogg, the other format a clip
    // may have.
    EXPECT_EQ(log.CountContaining("other/audio/beep.ogg: cannot open audio file"), 1);
    EXPECT_FALSE(EngineAssets::LoadClip("beep", error));
    EXPECT_EQ(error, "no audio clip \"beep\": no other/audio/beep.wav or .ogg");
}

TEST_F(ContentRootTest, TheFolderInUseAgainKeepsWhatTheCachesHold) {
    ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
    auto made = std::make_shared<AnimationClip>();
    made->length = 2;
    // This clip exists in no file, so once a cache drops it, it cannot be loaded again. That makes
    // it a sure sign of whether the cache was cleared.
    AnimAssets::AddClip("made/in/code", made);
    // Setting the directory already in use must count as no change, and the same clip object has
    // to come back. The switch to another source below does clear it.
    ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
    EXPECT_EQ(AnimAssets::Clip("made/in/code"), made);
    ContentRoot::Set(MemoryContent({}, "empty"));
    LogCapture log;
    EXPECT_FALSE(AnimAssets::Clip("made/in/code"));
}

}  // namespace
}  // namespace tf::test
