// Types a localised text into a UI text one character at a time: the instruction panel and the
// cut-scene briefing both show their text this way.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

namespace game::ui {

// Byte length of every prefix that ends on a whole UTF-8 character, in order. A malformed byte
// counts as a character of its own, so every byte of the text is typed.
std::vector<size_t> Utf8PrefixLengths(const std::string& text);

// Gives `target` the localisation term, takes the text it then shows into `*shown` (when given),
// clears it and types it back character by character, waiting `secondsPerChar` of game time
// after each one.
tf::Routine TypeTerm(tf::Ref<tf::Text> target, std::string term, float secondsPerChar,
                     std::string* shown = nullptr);

}  // namespace game::ui
