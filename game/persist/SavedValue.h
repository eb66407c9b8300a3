// Reading preference values that may have been saved by another build, edited by hand or
// damaged: each read names the range the caller can use, and a value outside it is clamped,
// logged as a warning and stored back clamped, so that the game stays playable.
#pragma once

#include <string>

namespace game::saved {

// The integer under `key` (`fallback` when absent), clamped into [lo, hi].
int Int(const std::string& key, int fallback, int lo, int hi);
// The number under `key` (`fallback` when absent or not finite), clamped into [lo, hi].
float Float(const std::string& key, float fallback, float lo, float hi);
// `total` + `amount` for coin counts: never below 0 and never past the largest int.
int AddCoins(int total, int amount);

}  // namespace game::saved
