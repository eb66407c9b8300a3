// A world with a scene manager reading content held in memory, named "content/..." in messages.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/TestTypes.h"

namespace tf::test {

inline const char* kBuildList =
    R"({"scenes": ["MainMenu", "LevelSelection", "Loading", "MainScene"]})";

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        Calls().clear();
        files["build.json"] = kBuildList;
    }
    void TearDown() override {
        for (auto id : m_subscriptions.loaded) SceneManager::sceneLoaded.Unsubscribe(id);
        for (auto id : m_subscriptions.unloaded) SceneManager::sceneUnloaded.Unsubscribe(id);
        world.reset();
    }

    // Starts the world once the files are in place.
    SceneManager& Start() {
        world.reset();  // one world at a time: the old one goes before the new one is current
        world = std::make_unique<World>();
        SceneManager& sm = SceneManager::Install(*world, MemoryContent(files, "content"));
        return sm;
    }

    void RecordSceneEvents() {
        m_subscriptions.unloaded.push_back(SceneManager::sceneUnloaded.Subscribe(
            [](Scene s) { Calls().push_back("unloaded:" + s.name); }));
        m_subscriptions.loaded.push_back(
            SceneManager::sceneLoaded.Subscribe([](Scene s, LoadSceneMode m) {
                Calls().push_back("loaded:" + s.name + ":" + std::to_string(s.buildIndex) +
                                  (m == LoadSceneMode::Single ? ":single" : ":additive"));
            }));
    }

    GameObject* Find(const std::string& name) { return GameObject::Find(name); }

    std::map<std::string, std::string> files;
    std::unique_ptr<World> world;

private:
    struct {
        std::vector<SubscriptionId> loaded, unloaded;
    } m_subscriptions;
};

}  // namespace tf::test
