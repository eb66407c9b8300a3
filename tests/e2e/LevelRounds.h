// The shipped game played level after level in one process, as a player who never quits does:
// from the main menu the autoplay bot taps its way through the level selection and the loading
// screen, plays the level to its result panel, and the player goes home from there (from the
// pause menu when no result came), back to the main menu, where the next level starts. Every
// frame goes through World::Step at the fixed step, with the bot reading the screen after it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/ScreenPaths.h"

namespace triform::e2e {

using game::autoplay::AutoplayTarget;
using game::autoplay::Outcome;

// Every level of the shipped catalogue, in the order a round plays them.
inline std::vector<AutoplayTarget> EveryShippedLevel() {
    using game::LevelType;
    return {{LevelType::Career, 1},    {LevelType::Career, 2},    {LevelType::Career, 3},
            {LevelType::Career, 4},    {LevelType::Career, 5},    {LevelType::Transport, 1},
            {LevelType::Transport, 2}, {LevelType::Transport, 3}, {LevelType::Survival, 1}};
}

inline std::string LevelName(const AutoplayTarget& t) {
    return game::LevelTypeName(t.mode) + " " + std::to_string(t.level);
}

struct LevelPlay {
    AutoplayTarget target;
    Outcome outcome = Outcome::Timeout;
    std::string error;      // the bot gave up: the level could not be reached
    bool backHome = false;  // the main menu showed again afterwards
    long frames = 0;        // from the main menu to the main menu again
    // A result panel ended the level: won, lost or survived.
    bool hasResult() const {
        return error.empty() && (outcome == Outcome::Won || outcome == Outcome::Lost ||
                                 outcome == Outcome::Survived);
    }
};

class LevelRounds {
public:
    static constexpr float kStep = 1.0f / 60.0f;
    // Game time allowed for the way home, from the tap on the result panel to the main menu.
    static constexpr long kHomeFrames = 20 * 60;

    LevelRounds(tf::World& world, tf::ScriptedInput& input) : m_world(world), m_input(input) {}

    // Called just before and just after every World::Step, with the number of frames stepped
    // so far (the bot reads the screen after the second).
    std::function<void(long frame)> beforeFrame, afterFrame;

    long frames() const { return m_frames; }

    // From the main menu: the bot plays `target` for at most `frameCap` frames, then the player
    // goes home.
    LevelPlay Play(const AutoplayTarget& target, long frameCap) {
        LevelPlay play;
        play.target = target;
        const long start = m_frames;
        {
            game::autoplay::AutoplayBot bot(target, m_input);
            for (long f = 0; f < frameCap && !bot.finished(); ++f) {
                Step();
                bot.Tick(kStep);
            }
            play.outcome = bot.result().outcome;
            play.error = bot.error();
        }
        m_input.ReleaseAll();
        play.backHome = GoHome(play.hasResult());
        play.frames = m_frames - start;
        return play;
    }

    // Steps until the main menu shows its Play button; false after `frames` frames.
    bool AwaitMainMenu(long frames) {
        for (long f = 0; f < frames; ++f) {
            if (AtMainMenu()) return true;
            Step();
        }
        return AtMainMenu();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            if (beforeFrame) beforeFrame(m_frames);
            m_world.Step(kStep);
            ++m_frames;
            if (afterFrame) afterFrame(m_frames);
        }
    }

private:
    bool Shown(const std::string& path) const {
        const auto slash = path.find('/');
        for (tf::GameObject* r : m_world.RootObjects())
            if (r->name == path.substr(0, slash)) {
                tf::Transform* t = r->transform()->Find(path.substr(slash + 1));
                if (t && t->gameObject()->activeInHierarchy()) return true;
            }
        return false;
    }
    bool AtMainMenu() const {
        return tf::SceneManager::GetActiveScene().name == "MainMenu" &&
               Shown(game::autoplay::paths::kPlay);
    }
    // Taps `path` once it can be tapped, within a second of game time.
    bool TapWhenShown(const std::string& path) {
        for (int f = 0; f < 60; ++f) {
            if (tf::EventSystem* events = tf::EventSystem::Find(); events && events->TapPath(path))
                return true;
            Step();
        }
        return false;
    }
    // Home from the result panel's button, or through the pause menu when no result came.
    bool GoHome(bool fromResult) {
        using namespace game::autoplay::paths;
        if (AtMainMenu()) return true;
        bool tapped = false;
        if (fromResult)
            tapped = TapWhenShown(kSuccess + "/MainMenu") || TapWhenShown(kFail + "/MainMenu");
        else if (TapWhenShown("CanvasHUD/Pause"))
            tapped = TapWhenShown(kHub + "GameplayRoot/PausePanel/MainMenu");
        if (!tapped) tf::SceneManager::LoadScene("MainMenu");  // stuck: leave all the same
        return AwaitMainMenu(kHomeFrames) && tapped;
    }

    tf::World& m_world;
    tf::ScriptedInput& m_input;
    long m_frames = 0;
};

}  // namespace triform::e2e
