/*
 * Reads preferences through a range check and repairs what falls outside, so the next read of the
 * same key finds a usable value.
 */
#include "game/persist/SavedValue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"

namespace game::saved {

using tf::PlayerPrefs;

int Int(const std::string& key, int fallback, int lo, int hi) {
    // std::clamp needs lo <= hi; a reversed range such as [0, -1] becomes [0, 0].
    if (hi < lo) hi = lo;
    const int value = PlayerPrefs::GetInt(key, fallback);
    if (value >= lo && value <= hi) return value;
    const int clamped = std::clamp(value, lo, hi);
    tf::Log::Warning("saved value \"", key, "\" = ", value, " is outside [", lo, ", ", hi,
                     "]; using ", clamped);
    PlayerPrefs::SetInt(key, clamped);
    return clamped;
}

float Float(const std::string& key, float fallback, float lo, float hi) {
    if (hi < lo) hi = lo;
    const float value = PlayerPrefs::GetFloat(key, fallback);
    if (std::isfinite(value) && value >= lo && value <= hi) return value;
    // Clamping can't repair a NaN, so a value that is not finite gives way to the fallback.
    const float clamped =
        std::isfinite(value) ? std::clamp(value, lo, hi) : std::clamp(fallback, lo, hi);
    tf::Log::Warning("saved value \"", key, "\" = ", value, " is outside [", lo, ", ", hi,
                     "]; using ", clamped);
    PlayerPrefs::SetFloat(key, clamped);
    return clamped;
}

int AddCoins(int total, int amount) {
    // Summed in 64 bits so that it can't overflow: 2147483000 + 1000 gives 2147484000, then clamps
    // to 2147483647.
    const int64_t sum = int64_t(total) + int64_t(amount);
    return int(std::clamp<int64_t>(sum, 0, INT_MAX));
}

}  // namespace game::saved
