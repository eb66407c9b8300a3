// The autoplay bot: plays one level as a player does, from the main menu of whatever data folder
// the game runs on to the level's result panel. Each frame it looks (Eyes), and acts on the look
// taken at least kReactionTime earlier (DelayLine): through the front end by tapping what is
// shown, then in the level by the mode's play style and the form's driver, through hands that
// change the controls at most 10 times a second. It reads the game only as the screen shows it.
#pragma once

#include <memory>
#include <string>

#include "game/autoplay/AutoplayReport.h"
#include "game/autoplay/DelayLine.h"
#include "game/autoplay/DrivingDriver.h"
#include "game/autoplay/Eyes.h"
#include "game/autoplay/FlightDriver.h"
#include "game/autoplay/GroundDriver.h"
#include "game/autoplay/Hands.h"
#include "game/autoplay/Intent.h"

namespace tf {
class ScriptedInput;
}  // namespace tf

namespace game::autoplay {

class AutoplayBot {
public:
    static constexpr double kReactionTime = 0.2;

    AutoplayBot(AutoplayTarget target, tf::ScriptedInput& input);

    // Once after every frame, with the frame's unscaled time.
    void Tick(double frameTime);

    bool finished() const { return m_done; }
    // The report so far; at the end, the level's outcome (before it: a timeout).
    const AutoplayResult& result() const { return m_result; }
    // Why the bot gave up, when the level cannot be reached at all (empty otherwise).
    const std::string& error() const { return m_error; }
    const Hands& hands() const { return m_hands; }
    double clock() const { return m_now; }

private:
    void Act(const Sight& s);
    bool FrontEnd(const Sight& s);
    bool LevelSelection(const Sight& s);
    void Play(const Sight& s);
    void Finish(Outcome o, const Sight& s, const std::string& cashText);
    void Fail(const std::string& why);
    void TapOnce(const std::string& path);

    AutoplayTarget m_target;
    Eyes m_eyes;
    DelayLine<Sight> m_seen{kReactionTime};
    Hands m_hands;
    std::unique_ptr<PlayStyle> m_style;
    GroundDriver m_ground;
    DrivingDriver m_driving;
    FlightDriver m_flight;
    AutoplayResult m_result;
    std::string m_error;
    double m_now = 0;
    double m_levelStart = -1;
    float m_lastHealth = 1;
    bool m_down = false;  // the form was last seen in its death pose
    bool m_done = false;
};

}  // namespace game::autoplay
