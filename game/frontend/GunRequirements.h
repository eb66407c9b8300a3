// One level's entry in the level selection: the level's button.
#pragma once

#include "engine/core/GameObject.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class LevelButton;

struct GunRequirements {
    tf::Ref<LevelButton> LevelBtn;
    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
