#include "game/persist/SaveSystem.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "game/persist/Player.h"

namespace game {

std::string SaveSystem::path() {
    return tf::DataFolder::Path() + "/player.dat";
}

bool SaveSystem::SavePlayer(const Player& player) {
    return SavePlayer(PlayerData{player.level, player.health, player.xp, player.stamina});
}

bool SaveSystem::SavePlayer(const PlayerData& data) {
    std::string error;
    if (!tf::DataFolder::AtomicWriteFile(path(), record::Encode(data), &error)) {
        tf::Log::Error("Could not save the player record to ", path(), ": ", error);
        return false;
    }
    return true;
}

std::optional<PlayerData> SaveSystem::LoadPlayer() {
    const std::string p = path();
    if (!tf::DataFolder::FileExists(p)) {
        tf::Log::Error("Save file not found in ", p);
        return std::nullopt;
    }
    std::string bytes, error;
    if (!tf::DataFolder::ReadFile(p, bytes, &error, 4096)) {
        tf::Log::Error("Could not read the player record ", p, ": ", error);
        return std::nullopt;
    }
    auto data = record::Decode(bytes);
    if (!data) tf::Log::Warning("not a player record: ", p);
    return data;
}

}  // namespace game
