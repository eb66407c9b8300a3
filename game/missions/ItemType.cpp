/*
 * Maps an item kind to a fixed name; the last return catches values outside the enumerators.
 */
#include "game/missions/ItemType.h"

namespace game {

const char* ItemTypeName(ItemType t) {
    switch (t) {
        case ItemType::Coins:
            return "Coins";
        case ItemType::Gun:
            return "Gun";
        case ItemType::Heal:
            return "Heal";
    }
    return "?";
}

}  // namespace game
