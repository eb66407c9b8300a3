/*
 * Connects the player values, the record codec and the data folder. Saving encodes and writes in
 * one step; loading checks existence, then size, then reads and decodes. Each failure is logged
 * here, so callers only need to look at the result.
 */
#include "game/persist/SaveSystem.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "game/persist/Player.h"

namespace game {
namespace {

// A record is a few dozen bytes; a file far larger is not read, only set aside.
constexpr std::uintmax_t kReadLimit = 4096;

}  // namespace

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
    std::string bytes, error, problem;
    std::error_code ec;
    // The error_code form does not throw; if the size can't be had, the read below is still tried
    // and reports its own error.
    const std::uintmax_t size = std::filesystem::file_size(p, ec);
    std::optional<PlayerData> data;
    if (!ec && size > kReadLimit) {
        // Worded like Decode's own message, for example "too long: 5000 bytes, a record has 28".
        problem = "too long: " + std::to_string(size) + " bytes, a record has " +
                  std::to_string(record::kSize);
    } else if (!tf::DataFolder::ReadFile(p, bytes, &error, kReadLimit)) {
        // A file that could not be read is left in place, since nothing is known about its
        // content.
        tf::Log::Error("Could not read the player record ", p, ": ", error);
        return std::nullopt;
    } else {
        data = record::Decode(bytes, &problem);
    }
    // Past this point the file was readable or oversized but is no record, and `problem` says why.
    if (data) return data;
    // Kept for support: the next save would otherwise replace it without a trace.
    std::string aside;
    if (tf::DataFolder::KeepAside(p, &aside, &error))
        tf::Log::Warning("not a player record: ", p, " (", problem, "); moved it aside to ", aside);
    else
        tf::Log::Error("not a player record: ", p, " (", problem, "); ", error);
    return std::nullopt;
}

}  // namespace game
