// What the autoplay bot is asked to play ("Career:1") and what it reports at the end: the one
// line a script reads back, `AUTOPLAY {...}`.
#pragma once

#include <optional>
#include <string>

#include "game/level/LevelType.h"

namespace game::autoplay {

struct AutoplayTarget {
    LevelType mode = LevelType::Career;
    int level = 1;  // 1-based, as the level selection numbers its buttons
};

// "Career:1", "Transport:3", "Survival:1". Nullopt with a message on anything else.
std::optional<AutoplayTarget> ParseAutoplayTarget(const std::string& text, std::string* error);

enum class Outcome { Won, Lost, Survived, Locked, Timeout };
const char* OutcomeName(Outcome o);

struct AutoplayResult {
    AutoplayTarget target;
    Outcome outcome = Outcome::Timeout;
    int score = 0;     // as the result panel shows it (0 when none was shown)
    double timeS = 0;  // game seconds from the level's start to its result panel
    int deaths = 0;    // times the health bar was seen to empty
    int health = 100;  // the health bar's last reading, in percent
};

// AUTOPLAY {"mode":"Career","level":1,"outcome":"won","score":1234,"time_s":95.2,"deaths":0,
// "health":64} (on one line, without a line break).
std::string FormatAutoplayLine(const AutoplayResult& r);

}  // namespace game::autoplay
