/*
 * Turns a run request such as "Career:1" into a target, and a result into the single line a script
 * reads back. Parsing checks the colon, the mode and the level in that order and stops at the
 * first one that fails. Both directions spell the mode through LevelTypeName, so a mode is
 * reported with the same word it was asked for.
 */
#include "game/autoplay/AutoplayReport.h"

#include <cmath>
#include <cstdio>

namespace game::autoplay {

std::optional<AutoplayTarget> ParseAutoplayTarget(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<AutoplayTarget> {
        if (error) *error = why;
        return std::nullopt;
    };
    // The split is at the first colon, so "Career:1:2" leaves "1:2" as the level, which the digit
    // check refuses.
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return fail("--autoplay takes MODE:LEVEL (e.g. Career:1), got '" + text + "'");
    const std::string mode = text.substr(0, colon), level = text.substr(colon + 1);
    AutoplayTarget t;
    bool known = false;
    for (LevelType m : {LevelType::Career, LevelType::Transport, LevelType::Survival})
        if (mode == LevelTypeName(m)) {
            t.mode = m;
            known = true;
        }
    if (!known)
        return fail("--autoplay: unknown mode '" + mode + "' (Career, Transport or Survival)");
    // One to four plain digits keep std::stoi from throwing or overflowing: "+1" and "12345" stop
    // here, while "0" gets through to the range check below.
    if (level.empty() || level.size() > 4 || level.find_first_not_of("0123456789") != level.npos)
        return fail("--autoplay: the level is a number from 1, got '" + level + "'");
    t.level = std::stoi(level);
    if (t.level < 1) return fail("--autoplay: levels are numbered from 1, got '" + level + "'");
    return t;
}

const char* OutcomeName(Outcome o) {
    switch (o) {
        case Outcome::Won:
            return "won";
        case Outcome::Lost:
            return "lost";
        case Outcome::Survived:
            return "survived";
        case Outcome::Locked:
            return "locked";
        case Outcome::Timeout:
            return "timeout";
    }
    return "timeout";
}

std::string FormatAutoplayLine(const AutoplayResult& r) {
    // One decimal of game time; a negative zero would read oddly.
    const double t = std::max(0.0, std::round(r.timeS * 10) / 10);
    char buf[256];
    // A line longer than 255 characters would be cut short, so check the buffer size when adding a
    // field.
    std::snprintf(buf, sizeof buf,
                  "AUTOPLAY {\"mode\":\"%s\",\"level\":%d,\"outcome\":\"%s\",\"score\":%d,"
                  "\"time_s\":%.1f,\"deaths\":%d,\"health\":%d}",
                  LevelTypeName(r.target.mode).c_str(), r.target.level, OutcomeName(r.outcome),
                  r.score, t, r.deaths, r.health);
    return buf;
}

}  // namespace game::autoplay
