// Keeps the player record in "/player.dat" of the data folder, replaced atomically.
#pragma once

#include <optional>
#include <string>

#include "game/persist/PlayerRecordCodec.h"

namespace game {

class Player;

class SaveSystem {
public:
    static std::string path();
    // False (and logged) when the file could not be written; the old record then stays.
    static bool SavePlayer(const Player& player);
    static bool SavePlayer(const PlayerData& data);
    // The stored record; nothing when there is no file or it is not a player record. A file
    // that is not a record is moved aside (player.dat.corrupt-<time>) with the reason logged.
    static std::optional<PlayerData> LoadPlayer();
};

}  // namespace game
