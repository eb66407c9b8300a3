#include "game/autoplay/AutoplayBot.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "game/autoplay/CombatStyle.h"
#include "game/autoplay/CombatTactics.h"
#include "game/autoplay/ScreenPaths.h"
#include "game/autoplay/TransportStyle.h"

namespace game::autoplay {

namespace {

constexpr LevelType kModes[] = {LevelType::Career, LevelType::Transport, LevelType::Survival};

int NumberIn(const std::string& text) {
    const size_t at = text.find_first_of("-0123456789");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at);
}

}  // namespace

AutoplayBot::AutoplayBot(AutoplayTarget target, tf::ScriptedInput& input)
    : m_target(target), m_hands(input) {
    m_result.target = target;
    using namespace paths;
    if (target.mode == LevelType::Transport)
        m_style = std::make_unique<TransportStyle>(kParkingPanel);
    else
        m_style = std::make_unique<CombatStyle>();
    m_eyes.Watch(kParkingPanel);
    m_eyes.WatchPointer(kCheckpointPointer);
    m_eyes.WatchTraffic(kTraffic);
    for (const std::string& p :
         {kEnglish, kAgree, kPlay, kLaunch, kTutorial, kTutorialNext, kInstructionOk, kSurvivalOk,
          kResume, kSuccess, kFail, kStatusPanel, kControls})
        m_eyes.Watch(p);
    for (LevelType m : kModes) m_eyes.Watch(ModeButton(m));
    m_eyes.Watch(ModePanel(target.mode));
    const std::string level = LevelButton(target.mode, target.level);
    for (const std::string& p : {level, level + "/Lock", level + "/Selected"}) m_eyes.Watch(p);
    for (int f = 0; f < 3; ++f) m_eyes.Watch(FormButton(f));
    m_eyes.WatchText(kSuccessCash);
    m_eyes.WatchText(kFailCash);
    m_eyes.WatchHealthBar(kHealthBar);
    m_eyes.WatchMinimap(kMinimap);
    m_eyes.WatchForms({FormControls(0), FormControls(1), FormControls(2)});
    if (target.mode == LevelType::Survival)
        if (auto* combat = dynamic_cast<CombatStyle*>(m_style.get())) combat->holdGround = true;
    m_eyes.WatchCrosshair(kCrosshair);
    for (int f = 0; f < 3; ++f) {
        m_eyes.WatchAttack(AttackFill(f, "Missile"), attack_keys::kMissile);
        m_eyes.WatchAttack(AttackFill(f, "Power"), attack_keys::kBlast);
        m_eyes.WatchAttack(AttackFill(f, "Power2"), attack_keys::kCluster);
    }
}

void AutoplayBot::Tick(double frameTime) {
    if (m_done) return;
    m_now += frameTime;
    m_seen.Push(m_now, m_eyes.Look(m_now));
    if (const Sight* s = m_seen.Ready(m_now)) Act(*s);
    if (!m_done) m_hands.Commit(m_now);
}

void AutoplayBot::TapOnce(const std::string& path) {
    m_hands.LetGo();
    m_hands.Tap(path);
}

void AutoplayBot::Fail(const std::string& why) {
    m_error = why;
    m_done = true;
}

void AutoplayBot::Finish(Outcome o, const Sight& s, const std::string& cashText) {
    m_result.outcome = o;
    m_result.score = NumberIn(cashText);
    if (m_levelStart >= 0) m_result.timeS = s.time - m_levelStart;
    m_done = true;
    m_hands.LetGo();
    tf::Log::Info("autoplay: ", OutcomeName(o), " after ", m_result.timeS, " s");
}

void AutoplayBot::Act(const Sight& s) {
    using namespace paths;
    // The health bar, whenever it is shown, gives the health reported; the form falling into
    // its death pose is a death (the bar goes with the HUD in that very frame).
    if (s.health) {
        m_lastHealth = *s.health;
        m_result.health = int(std::lround(std::max(0.0f, *s.health) * 100));
    }
    // One fall is one death, however often the pose is struck again before the form is seen
    // with health once more.
    if (s.selfDown && !m_down) {
        ++m_result.deaths;
        m_lastHealth = 0;
        m_result.health = 0;
        m_down = true;
    } else if (m_down && !s.selfDown && s.health && *s.health > 0) {
        m_down = false;
    }
    if (s.Shows(kSuccess) && !s.Text(kSuccessCash).empty()) {
        Finish(m_target.mode == LevelType::Survival ? Outcome::Survived : Outcome::Won, s,
               s.Text(kSuccessCash));
        return;
    }
    if (s.Shows(kFail) && !s.Text(kFailCash).empty()) {
        // Survival ends when its time runs out: still standing then is surviving it.
        const bool survived = m_target.mode == LevelType::Survival && m_lastHealth > 0;
        Finish(survived ? Outcome::Survived : Outcome::Lost, s, s.Text(kFailCash));
        return;
    }
    // A tap is answered in the frames after it; look again once the screen can show the answer.
    const bool settled = s.time > m_hands.lastChange() + 0.05;
    if (FrontEnd(s)) return;
    if (s.Shows(kStatusPanel) && s.Shows(kControls) && !s.Shows(kTutorial)) {
        Play(s);
        return;
    }
    if (settled) m_hands.LetGo();
}

// The screens before the level: true while one of them is up (and the bot acts on it).
bool AutoplayBot::FrontEnd(const Sight& s) {
    using namespace paths;
    const bool settled = s.time > m_hands.lastChange() + 0.05;
    for (const std::string& button :
         {kResume, kEnglish, kAgree, kTutorialNext, kInstructionOk, kSurvivalOk, kPlay}) {
        if (!s.Shows(button)) continue;
        if (settled) TapOnce(button);
        return true;
    }
    if (s.Shows(kTutorial)) return true;  // a step is being shown: its Next comes
    return LevelSelection(s);
}

bool AutoplayBot::LevelSelection(const Sight& s) {
    using namespace paths;
    bool onSelection = false;
    for (LevelType m : kModes) onSelection = onSelection || s.Shows(ModeButton(m));
    if (!onSelection) return false;
    const bool settled = s.time > m_hands.lastChange() + 0.05;
    if (!settled) return true;
    if (m_target.mode == LevelType::Survival) {
        // Survival has one level, launched by its mode button.
        if (m_target.level != 1)
            Fail("the level selection shows no Survival level " + std::to_string(m_target.level));
        else
            TapOnce(ModeButton(m_target.mode));
        return true;
    }
    if (!s.Shows(ModePanel(m_target.mode))) {
        TapOnce(ModeButton(m_target.mode));
        return true;
    }
    const std::string level = LevelButton(m_target.mode, m_target.level);
    if (!s.Shows(level)) {
        Fail("the level selection shows no " + LevelTypeName(m_target.mode) + " level " +
             std::to_string(m_target.level));
        return true;
    }
    if (s.Shows(level + "/Lock")) {
        Finish(Outcome::Locked, s, "");
        return true;
    }
    if (!s.Shows(kLaunch)) return true;  // the level's panel is coming up
    TapOnce(s.Shows(level + "/Selected") ? kLaunch : level);
    return true;
}

void AutoplayBot::Play(const Sight& s) {
    if (m_levelStart < 0) m_levelStart = s.time;
    m_result.timeS = s.time - m_levelStart;  // so far, for a run cut short
    const Intent intent = m_style->Decide(s);
    if (intent.form && s.form >= 0 && int(*intent.form) != s.form) {
        const std::string button = paths::FormButton(int(*intent.form));
        if (s.Shows(button) && s.time > m_hands.lastChange() + 0.05) {
            TapOnce(button);
            return;
        }
    }
    if (s.form == int(Form::Vehicle)) {
        m_driving.Drive(s, intent, m_hands);
    } else if (s.form == int(Form::Robot) &&
               (intent.takeOff || s.self.y > FlightDriver::kAirborne)) {
        m_flight.Drive(s, intent, m_hands);
    } else {
        FlightDriver::Release(m_hands);
        m_ground.Drive(s, intent, m_hands);
    }
    CombatTactics::PressPower(intent.power, m_hands);
}

}  // namespace game::autoplay
