// The game's modes. The value indexes the level catalogue; the enumerator's name is the saved key
// of the mode's progress and the prefix of the level names sent to analytics.
#pragma once

#include <string>

namespace game {

enum class LevelType { Career = 0, Transport = 1, Survival = 2 };

constexpr int kLevelTypeCount = 3;

inline std::string LevelTypeName(LevelType t) {
    switch (t) {
        case LevelType::Career:
            return "Career";
        case LevelType::Transport:
            return "Transport";
        case LevelType::Survival:
            return "Survival";
    }
    return "Career";
}

inline std::string LevelTypeName(int t) {
    return LevelTypeName(static_cast<LevelType>(t));
}

}  // namespace game
