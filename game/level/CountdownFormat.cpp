/*
 * Splits a number of seconds into minutes and a remainder and prints each part separately.
 */
#include "game/level/CountdownFormat.h"

#include <cmath>
#include <cstdio>

namespace game {

std::string FormatTwoDigits(double value) {
    const long long r = std::llround(value);  // halves away from zero
    char buf[32];
    if (r < 0)
        std::snprintf(buf, sizeof buf, "-%02lld", -r);
    else
        std::snprintf(buf, sizeof buf, "%02lld", r);
    return buf;
}

std::string FormatCountdown(float secondsLeft) {
    // The negated test also sends NaN here.
    if (!(secondsLeft > 0)) return "00:00";
    // Floored before formatting, so rounding cannot raise the minutes: 95.2 gives 1 and 35.2,
    // shown as 01:35.
    const double minutes = std::floor(double(secondsLeft) / 60.0);
    const double seconds = std::fmod(double(secondsLeft), 60.0);
    return FormatTwoDigits(minutes) + ":" + FormatTwoDigits(seconds);
}

}  // namespace game
