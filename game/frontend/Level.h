// One mode's entry in the level selection: its panel, progress and level buttons.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/frontend/GunRequirements.h"
#include "game/level/LevelType.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

struct Level {
    tf::Ref<tf::GameObject> LevelSelectionObject;  // the mode's panel of level buttons
    LevelType Type = LevelType::Career;            // also names the mode's progress key
    int CurrentLevel = 0;                    // highest unlocked level, 0-based, from the store
    int MaxLevel = 0;                        // highest level index of the mode
    tf::Ref<tf::Image> ImageProgressBar;     // optional
    std::vector<GunRequirements> LevelInfo;  // one per level, in order
    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
