// Byte encoding of the player record file: magic, version, the four values little-endian, and a
// CRC-32 of everything before it. Anything else (short, long, foreign, damaged) is not a record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace game {

struct PlayerData {
    int32_t level = 0;
    int32_t health = 0;
    int32_t xp = 0;
    float stamina = 0;
    bool operator==(const PlayerData&) const = default;
};

namespace record {

constexpr std::array<char, 4> kMagic{'T', 'F', 'P', 'R'};
constexpr uint16_t kVersion = 1;
constexpr size_t kSize = 4 + 2 + 2 + 16 + 4;

std::string Encode(const PlayerData& data);
// The record in `bytes`; nothing when they are not one, with what is wrong in `problem` (too
// short, too long, bad magic, wrong version, bad checksum).
std::optional<PlayerData> Decode(const std::string& bytes, std::string* problem = nullptr);
uint32_t Crc32(const unsigned char* data, size_t size);

}  // namespace record
}  // namespace game
