// The scene manager: loads at the end of the frame, persistent objects, notifications, build
// indices, background loads with held activation, failures that keep the current scene.
#include <gtest/gtest.h>

#include "engine/scene/Resources.h"
#include "tests/engine/scene/SceneFixture.h"

namespace tf::test {
namespace {

// Drives the scene manager through whole frames and checks what it leaves behind. SetUp puts scene
// and template JSON into the fixture's file table, a test asks for a load, and world->Step runs
// the frame at whose end the load may take effect. The results are read from the active scene,
// from Find and from the shared Calls() record that every Health component writes to. That record
// keeps growing until it is cleared, so tests clear it just before the part whose exact order they
// compare.
class SceneManagement : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        files["scenes/MainMenu.json"] = R"({"objects": [
          {"name": "Menu", "components": [{"type": "Health"}],
           "children": [{"name": "MenuChild", "components": [{"type": "Health"}]}]},
          {"name": "Keeper", "components": [{"type": "Health"}]}
        ]})";
        files["scenes/MainScene.json"] = R"({"objects": [
          {"name": "Play", "components": [{"type": "Health"}],
           "children": [{"name": "PlayChild", "components": [{"type": "Health"}]}]},
          {"name": "Late", "components": [{"type": "Health"}]}
        ]})";
        files["scenes/Broken.json"] =
            R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})";
        // MaxHealth is 3 here while a fresh Health has 100, so an instance showing 3 must have got
        // it from this template.
        files["templates/UIManager.json"] =
            R"({"name": "UIManager", "components": [{"type": "Health", "MaxHealth": 3}]})";
    }
    std::vector<std::string> CallsSince(size_t from) {
        return std::vector<std::string>(Calls().begin() + long(from), Calls().end());
    }
};

TEST_F(SceneManagement, TheNewSceneIsActiveWhileItsObjectsWakeUp) {
    Start();
    SceneManager::LoadScene("MainMenu");
    world->Step(0.02f);
    // Health::Awake copies the active scene's name into a static, so this reads what the last
    // woken object saw. If the manager switched scenes only after waking the objects, the second
    // load below would still show MainMenu.
    EXPECT_EQ(Health::activeSceneAtAwake, "MainMenu");
    SceneManager::LoadScene("MainScene");
    world->Step(0.02f);
    EXPECT_EQ(Health::activeSceneAtAwake, "MainScene");
}

TEST_F(SceneManagement, LoadTakesEffectAtTheEndOfTheFrameAndStartsOnTheNext) {
    Start();
    RecordSceneEvents();
    SceneManager::LoadScene("MainMenu");
    // LoadScene only files the request: before the step no object of the new scene exists.
    EXPECT_EQ(Find("Menu"), nullptr);
    world->Step(0.02f);
    ASSERT_NE(Find("Menu"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);
    // Awake and OnEnable root by root, depth-first; then the notification; Start a frame later.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Menu.Awake", "Menu.OnEnable", "MenuChild.Awake",
                                                 "MenuChild.OnEnable", "Keeper.Awake",
                                                 "Keeper.OnEnable", "loaded:MainMenu:0:single"}));
    // Emptied so that the next comparison holds only what the second frame adds, which is one
    // Start for each Health in the order they woke.
    Calls().clear();
    world->Step(0.02f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Menu.Start", "MenuChild.Start", "Keeper.Start"}));
}

TEST_F(SceneManagement, PersistentObjectSurvivesWhileTheRestIsDestroyedWithCallbacks) {
    Start();
    SceneManager::LoadScene("MainMenu");
    world->Step(0.02f);
    // The second step gets the pending Start calls out of the way. Without it they would be due in
    // the frame examined below.
    world->Step(0.02f);
    // Held as Ref and not as plain pointers, because a Ref turns false once its object is
    // destroyed. That is how the test can ask about menu after the load without touching freed
    // memory.
    Ref<GameObject> keeper = Find("Keeper");
    Ref<GameObject> menu = Find("Menu");
    DontDestroyOnLoad(keeper.get());
    RecordSceneEvents();
    Calls().clear();

    // Expected order: the whole old tree is disabled before any of it is destroyed, the new
    // objects wake next, and only then come the unloaded and loaded notices. A listener to either
    // notice therefore finds the new objects awake. Keeper has no entry at all, as it is neither
    // disabled nor woken again.
    SceneManager::LoadScene(3);  // "MainScene" by build index
    world->Step(0.02f);
    EXPECT_FALSE(menu);
    ASSERT_TRUE(keeper);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "Menu.OnDisable", "MenuChild.OnDisable", "Menu.OnDestroy",
                           "MenuChild.OnDestroy", "Play.Awake", "Play.OnEnable", "PlayChild.Awake",
                           "PlayChild.OnEnable", "Late.Awake", "Late.OnEnable", "unloaded:MainMenu",
                           "loaded:MainScene:3:single"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainScene");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 3);
    EXPECT_EQ(keeper->GetComponent<Health>()->enabled(), true);

    // Reloading by the active scene's build index makes fresh objects.
    Ref<GameObject> play = Find("Play");
    // Name and build index are the same before and after a reload, so only the handle can tell the
    // two loads apart.
    const int handle = SceneManager::GetActiveScene().handle;
    SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex);
    world->Step(0.02f);
    EXPECT_FALSE(play);
    ASSERT_NE(Find("Play"), nullptr);
    EXPECT_NE(SceneManager::GetActiveScene().handle, handle);
    EXPECT_TRUE(keeper);
}

TEST_F(SceneManagement, BackgroundLoadWaitsAtNinetyPercentUntilReleased) {
    Start();
    SceneManager::LoadScene("MainMenu");
    world->Step(0.02f);
    RecordSceneEvents();
    auto op = SceneManager::LoadSceneAsync("MainScene");
    // Must be set before the next step, since a load that is ready and not held switches scenes at
    // the end of that frame.
    op->allowSceneActivation = false;
    // Takes the worker's speed out of the test: with its part finished, 0.9 is the expected
    // progress in each held frame, and only the activation is outstanding.
    op->WaitForBackgroundWork();
    for (int i = 0; i < 3; ++i) {
        world->Step(0.02f);
        EXPECT_FLOAT_EQ(op->progress(), 0.9f);
        EXPECT_FALSE(op->isDone());
        EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
        EXPECT_NE(Find("Menu"), nullptr);
    }
    op->allowSceneActivation = true;
    // Cleared while the old scene is still active, so the record covers just the switch, with the
    // loaded notice as its last entry.
    Calls().clear();
    world->Step(0.02f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainScene");
    EXPECT_EQ(Find("Menu"), nullptr);
    EXPECT_NE(Find("Play"), nullptr);
    EXPECT_EQ(Calls().back(), "loaded:MainScene:3:single");
}

// A scene big enough that reading, parsing and validating it takes the worker far longer than
// a frame of this small world.
std::string BigScene(int objects) {
    std::string text = R"({"objects": [)";
    // Each round adds one root with one child, and the comma goes in front of every entry but the
    // first, as JSON allows none after the last. BigScene(2) gives the roots Block0 and Block1
    // with a Part under each, four objects in all.
    for (int i = 0; i < objects; ++i)
        text += (i ? "," : "") + std::string(R"({"name": "Block)") + std::to_string(i) +
                R"(", "components": [{"type": "Health", "MaxHealth": 5}],
                    "children": [{"name": "Part", "components": [{"type": "Health"}]}]})";
    return text + "]}";
}

// A recorded session's loads: each is found ready at the frame it was ready in the recording,
// neither earlier (its worker done long before) nor later (a slow worker is waited for), and the
// frame it is found ready is told, as a recorder hears it.
TEST_F(SceneManagement, BackgroundLoadsAreReadyAtTheFramesGiven) {
    files["scenes/MainScene.json"] = BigScene(2000);
    Start();
    SceneManager::LoadScene("MainMenu");
    world->Step(0.02f);
    SceneManager* sm = SceneManager::Current();
    std::vector<long> told;
    sm->onBackgroundReady = [&](long frame) { told.push_back(frame); };
    // The number of the next frame to run. If frameCount() is 1 here, first is 2 and the two loads
    // below become ready at frames 6 and 11.
    const long first = world->frameCount() + 1;
    // The frames are matched to background loads in the order they are asked for: the first entry
    // goes to early, the second to slow.
    sm->SetReadyFrames({first + 4, first + 9});
    auto early = SceneManager::LoadSceneAsync("MainMenu");
    early->allowSceneActivation = false;
    // The worker is done before any of the frames below, so a progress of 0 can only come from the
    // given frame not being reached.
    early->WaitForBackgroundWork();
    // Runs frames first to first + 3, one short of the frame at which the load may be found ready.
    for (int i = 0; i < 4; ++i) {
        world->Step(0.02f);
        EXPECT_FLOAT_EQ(early->progress(), 0.f) << "frame " << world->frameCount();
    }
    world->Step(0.02f);  // first + 4
    EXPECT_FLOAT_EQ(early->progress(), 0.9f);
    early->allowSceneActivation = true;
    world->Step(0.02f);
    EXPECT_TRUE(early->isDone());
    auto slow = SceneManager::LoadSceneAsync("MainScene");  // asked at first + 6
    // Three steps, first + 6 to first + 8. There is no WaitForBackgroundWork for this load, so the
    // step after the loop has to do the waiting itself.
    for (long f = world->frameCount() + 1; f < first + 9; ++f) {
        world->Step(0.02f);
        EXPECT_FALSE(slow->isDone());
    }
    world->Step(0.02f);  // first + 9: waited for, however slow
    EXPECT_TRUE(slow->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainScene");
    EXPECT_EQ(told, (std::vector<long>{first + 4, first + 9}));
}

TEST_F(SceneManagement, InLockstepABackgroundLoadIsReadyAtTheEndOfTheFrameThatAskedForIt) {
    // 4000 roots with a child each keep the worker busy, so a step that did not wait for it would
    // most likely show a progress below 0.9.
    files["scenes/MainScene.json"] = BigScene(4000);
    Start();
    world->SetLockstep(true);
    SceneManager::LoadScene("MainMenu");
    world->Step(0.02f);
    auto op = SceneManager::LoadSceneAsync("MainScene");
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    world->Step(0.02f);
    // However slow the worker, its part is over when this frame ends; activation is held.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
    op->allowSceneActivation = true;
    world->Step(0.02f);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainScene");
    // Names count from 0, so Block3999 is the last of the 4000 roots, and finding it shows the
    // scene was built to its end.
    EXPECT_NE(Find("Block3999"), nullptr);

    // Not held: the switch is at the end of the very frame that asked for it.
    auto back = SceneManager::LoadSceneAsync("MainMenu");
    // Taken before the single step, to show that loading and switching together cost exactly one
    // frame.
    const long frame = world->frameCount();
    world->Step(0.02f);
    EXPECT_TRUE(back->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
    EXPECT_EQ(world->frameCount(), frame + 1);
}

TEST_F(SceneManagement, FailedLoadsKeepTheCurrentSceneAndSayWhy) {
    Start();
    SceneManager::LoadScene("MainMenu");
    world->Step(0.02f);
    // Compared after the failures, so that objects left over from a half-built scene would be
    // noticed even if no name gave them away.
    const size_t objects = world->objects().size();
    std::vector<std::string> failures;
    // The listener writes to a local vector while the event is static, hence the Unsubscribe at
    // the end: a later failure would otherwise write to a vector that is gone.
    auto sub = SceneManager::sceneLoadFailed.Subscribe(
        [&](std::string scene, std::string error) { failures.push_back(scene + " | " + error); });
    {
        LogCapture cap;
        SceneManager::LoadScene("LevelSelection");  // in the build list, no file yet
        world->Step(0.02f);
        EXPECT_TRUE(
            cap.Has("cannot load scene 'LevelSelection': content/scenes/LevelSelection.json: "
                    "file not found"));
        EXPECT_TRUE(cap.Has("scene 'LevelSelection' was not loaded; the current scene stays"));
        // An index outside 0 to 3 is turned down within the call, so the message is expected
        // without a step.
        SceneManager::LoadScene(9);
        EXPECT_TRUE(
            cap.Has("LoadScene: build index 9 is out of range (the build list has 4 scenes)"));
    }
    auto op = SceneManager::LoadSceneAsync("Broken");
    // Makes sure the worker has met the unknown type before the frame runs, so that a single step
    // is enough to finish the operation as failed.
    op->WaitForBackgroundWork();
    world->Step(0.02f);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    // The middle part is a path into the JSON: first object, its first component, the key "type".
    EXPECT_EQ(op->error(),
              "content/scenes/Broken.json: /objects/0/components/0/type: unknown "
              "component type 'Nope'");
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
    EXPECT_NE(Find("Menu"), nullptr);
    EXPECT_EQ(world->objects().size(), objects);
    // Three requests went wrong but two notices are expected, for LevelSelection and Broken. Index
    // 9 was refused at the call and is only logged.
    EXPECT_EQ(failures.size(), 2u);
    SceneManager::sceneLoadFailed.Unsubscribe(sub);
}

TEST_F(SceneManagement, StoredTemplatesAreCachedSurviveLoadsAndInstantiate) {
    Start();
    GameObject* ui = Resources::LoadTemplate("UIManager");
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->isTemplate());
    SceneManager::LoadScene("MainMenu");
    world->Step(0.02f);
    SceneManager::LoadScene("MainScene");
    world->Step(0.02f);
    // The same address after two scene changes shows both that the template was cached and that
    // unloading a scene does not destroy it.
    EXPECT_EQ(Resources::LoadTemplate("UIManager"), ui);
    Calls().clear();
    // Awake and OnEnable run inside Instantiate, before it returns. Start is not in the record
    // because no frame has been stepped since.
    GameObject* live = Instantiate(ui);
    ASSERT_NE(live, nullptr);
    EXPECT_FALSE(live->isTemplate());
    EXPECT_EQ(live->GetComponent<Health>()->MaxHealth, 3);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"UIManager(Clone).Awake", "UIManager(Clone).OnEnable"}));
    LogCapture cap;
    EXPECT_EQ(Resources::LoadTemplate("Nothing"), nullptr);
    EXPECT_TRUE(cap.Has("Resources::LoadTemplate: template 'Nothing' is not available"));
}

TEST_F(SceneManagement, BuildListComesFromBuildJson) {
    Start();
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 4);
    // Index 0 is the first entry of the list, MainMenu.
    SceneManager::LoadScene(0);
    world->Step(0.02f);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
}

}  // namespace
}  // namespace tf::test
