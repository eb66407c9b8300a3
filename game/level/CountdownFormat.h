// Formatting of the level countdown: minutes and the remainder seconds, each rounded to a whole
// number (halves away from zero) and shown with at least two digits. The seconds field rounds, so
// it reads 60 during the last half second of each minute (119.7 s shows 01:60).
#pragma once

#include <string>

namespace game {

// Whole-number "00" format: rounded half away from zero, at least two digits.
std::string FormatTwoDigits(double value);
// The text the countdown shows for `secondsLeft`; never negative: 0 or less shows "00:00".
std::string FormatCountdown(float secondsLeft);

}  // namespace game
