// The bot's hands on the touch-control layer: the decisions say what they want held (axes, keys,
// buttons) and which UI element to tap; the hands carry it to the scripted input source, and
// change what the controls read at most once per `minInterval` seconds (10 times a second), as
// a player's thumbs would. Everything wanted meanwhile waits for the next allowed moment.
#pragma once

#include <map>
#include <set>
#include <string>

namespace tf {
class ScriptedInput;
}  // namespace tf

namespace game::autoplay {

class Hands {
public:
    static constexpr double kMinInterval = 0.1;

    explicit Hands(tf::ScriptedInput& input, double minInterval = kMinInterval)
        : m_input(input), m_minInterval(minInterval) {}

    // What the controls should read; values are kept until changed.
    void Axis(const std::string& name, float value);
    void Key(int code, bool held);
    void Button(const std::string& name, bool held);
    // One tap on the UI element at `path` at the next allowed moment (the latest wish wins).
    void Tap(const std::string& path);
    // Lets go of everything (at the next allowed moment).
    void LetGo();

    // Applies what is wanted if it differs from what the controls read and the last change was
    // at least minInterval ago. True when something changed.
    bool Commit(double now);

    // When the controls last changed (-1: never), and how many times.
    double lastChange() const { return m_lastChange; }
    int changes() const { return m_changes; }
    bool pending() const;

private:
    struct State {
        std::map<std::string, float> axes;
        std::set<int> keys;
        std::set<std::string> buttons;
        bool operator==(const State&) const = default;
    };
    tf::ScriptedInput& m_input;
    double m_minInterval;
    State m_wanted, m_applied;
    std::string m_tap;
    double m_lastChange = -1;
    int m_changes = 0;
};

}  // namespace game::autoplay
