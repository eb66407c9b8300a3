// Helpers shared by the combat and locomotion tests: animator controllers built in code.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animator.h"

namespace game::test {

// An animator controller with the given parameters ({"name","type"} pairs as JSON) and one
// clip-less state, registered under `name`.
inline void AddTestController(const std::string& name, const std::string& parametersJson) {
    std::string error;
    auto c = tf::ParseAnimatorController(
        R"({"parameters": )" + parametersJson +
            R"(, "defaultState": "Idle", "states": [{"name": "Idle"}, {"name": "jump"},
               {"name": "Attack"}, {"name": "GunIdle"}]})",
        name, &error);
    ASSERT_TRUE(c) << error;
    tf::AnimAssets::AddController(name, c);
}

}  // namespace game::test
