/*
 * Checks how animation assets get from JSON into the engine, both when they load and when they are
 * refused. One test writes a controller and a clip to a temporary content folder, then lets an
 * Animator find them by name and fire the clip's event. The other passes faulty JSON straight to
 * the parsers and compares the error text, which has to name the file and the place inside it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AnimFixtures.h"
#include "engine/anim/Animator.h"
#include "engine/scene/ContentRoot.h"

using namespace tf;
using namespace animtest;

namespace {

TEST(AnimAssetFiles, ControllerLoadsItsClipsFromTheContentFolder) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "anim-content";
    // An ofstream does not create missing folders, so the subfolder has to exist before the writes
    // below.
    fs::create_directories(dir / "robot");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before anything reads it.
    std::ofstream(dir / "robot/wave.clip.json")
        << R"({"length": 0.2, "events": [{"time": 0.1, "function": "OnAttack", "int": 7}]})";
    // The clip is named by its path from the content root without the ending: "robot/wave" stands
    // for robot/wave.clip.json.
    std::ofstream(dir / "robot/robot.controller.json")
        << R"({"states": [{"name": "Wave", "clip": "robot/wave"}]})";
    // This has to come before the step that makes the Animator look up its controller.
    ContentRoot::SetDirectory(dir.string());

    World world;
    std::vector<Heard> heard;
    Receiver::sink = &heard;
    Receiver::BindAll();
    auto* go = GameObject::Create("Robot");
    go->AddComponent<Receiver>();
    go->AddComponent<Animator>()->controller = "robot/robot";
    world.Step(0.05f);
    world.Step(0.05f);
    // Two steps of 0.05 s bring the clip to 0.1 s, so the event fires in frame 2.
    EXPECT_EQ(heard, (std::vector<Heard>{{"OnAttack 7", 2}}));
    // The JSON gives no name, so the clip takes the last part of its path.
    EXPECT_EQ(AnimAssets::Clip("robot/wave")->name, "wave");
    // The content root is global and would otherwise still point at the temporary folder in later
    // tests.
    ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
}

TEST(AnimAssetFiles, BadContentIsRejectedWithFileAndPlace) {
    struct Case {
        const char* json;
        const char* error;
    };
    // An error reads as file name, path to the faulty element, then reason. Clips nested in a
    // controller keep the full path, as in c.json.clips.x. The case with the unknown state 'B'
    // sets hasExitTime so that the rule about conditions or an exit time cannot be what fails.
    const Case controllers[] = {
        {R"({"states": []})", "c.json: 'states' must be a non-empty array"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "hasExitTime": true}]})",
         "c.json.transitions[0].to: unknown state 'B'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "c.json.transitions[0]: a transition needs conditions or an exit time"},
        {R"({"parameters": [{"name": "w", "type": "bool"}], "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "w", "mode": "Greater", "threshold": 1}]}]})",
         "c.json.transitions[0].conditions[0].mode: mode does not fit the bool parameter 'w'"},
        {R"({"parameters": [{"name": "w", "type": "double"}], "states": [{"name": "A"}]})",
         "c.json.parameters[0].type: type must be float, int, bool or trigger"},
        {R"({"states": [{"name": "A", "speed": 1, "loop": true}]})",
         "c.json.states[0]: unknown field 'loop'"},
        {R"({"clips": {"x": {"curves": [{"property": "spin", "keys": [{"t": 0, "v": [0]}]}]}},
             "states": [{"name": "A", "clip": "x"}]})",
         "c.json.clips.x.curves[0].property: unknown property 'spin' (position, rotation, "
         "quaternion, scale, active, color)"},
        {R"({"clips": {"x": {"curves": [{"property": "position", "keys": [{"t": 0, "v": [0, 1]}]}]}},
             "states": [{"name": "A", "clip": "x"}]})",
         "c.json.clips.x.curves[0].keys[0].v: expected 3 numbers"},
        {R"({"clips": {"x": {"curves": [{"property": "scale", "keys": [{"t": 1, "v": [1,1,1]}, {"t": 0.5, "v": [1,1,1]}]}]}},
             "states": [{"name": "A", "clip": "x"}]})",
         "c.json.clips.x.curves[0].keys[1].t: keys must be in time order"},
        {R"({"clips": {"x": {"events": [{"time": 0, "function": "F", "int": 1, "string": "s"}]}},
             "states": [{"name": "A", "clip": "x"}]})",
         "c.json.clips.x.events[0]: at most one argument (int, float, string or bool)"},
    };
    for (const auto& c : controllers) {
        // Declared inside the loop, so a message from one case cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(ParseAnimatorController(c.json, "c.json", &error));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_FALSE(ParseAnimationClip("{\"loop\": 1}", "w.clip.json", &error));
    EXPECT_EQ(error, "w.clip.json.loop: expected true or false");
    EXPECT_FALSE(ParseAnimationClip("{oops", "w.clip.json", &error));
    // rfind with position 0 is a prefix test: the message must start with the file name, while the
    // wording of the syntax error is left open.
    EXPECT_EQ(error.rfind("w.clip.json: ", 0), 0u);
}

}  // namespace
