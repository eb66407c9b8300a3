// What a collectable item gives.
#pragma once

namespace game {

enum class ItemType { Coins = 0, Gun = 1, Heal = 2 };

// "Coins", "Gun", "Heal"; "?" for any other value.
const char* ItemTypeName(ItemType t);

}  // namespace game
