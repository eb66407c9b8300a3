/*
 * Converts between PlayerData and a fixed 28-byte record. Encode appends the fields in order and
 * closes with the checksum; Decode tests size, magic, version and checksum before it reads a
 * value. The offsets in Decode must follow the order in which Encode appends.
 */
#include "game/persist/PlayerRecordCodec.h"

#include <cstring>

namespace game::record {
namespace {

// Lowest byte first, whatever the machine's own order: 123456 (0x0001E240) becomes 40 E2 01 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

uint32_t GetU32(const unsigned char* p) {
    // Each byte is widened to unsigned before its shift, since shifting a promoted int by 24 could
    // reach the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

uint32_t Crc32(const unsigned char* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The bracket is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string Encode(const PlayerData& d) {
    std::string out(kMagic.begin(), kMagic.end());
    out.push_back(char(kVersion & 0xFF));
    out.push_back(char(kVersion >> 8));
    // Two zero bytes fill the header to 8, so the values start at offset 8.
    out.push_back(0);
    out.push_back(0);
    PutU32(out, uint32_t(d.level));
    PutU32(out, uint32_t(d.health));
    PutU32(out, uint32_t(d.xp));
    uint32_t bits;
    // Copies the bit pattern, so the float comes back exactly as saved.
    std::memcpy(&bits, &d.stamina, 4);
    PutU32(out, bits);
    PutU32(out, Crc32(reinterpret_cast<const unsigned char*>(out.data()), out.size()));
    return out;
}

std::optional<PlayerData> Decode(const std::string& bytes, std::string* problem) {
    auto fail = [problem](std::string why) -> std::optional<PlayerData> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    const std::string sizes =
        std::to_string(bytes.size()) + " bytes, a record has " + std::to_string(kSize);
    // The size must be settled first, because the reads below use fixed offsets.
    if (bytes.size() < kSize) return fail("too short: " + sizes);
    if (bytes.size() > kSize) return fail("too long: " + sizes);
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::memcmp(p, kMagic.data(), 4) != 0) return fail("bad magic");
    const uint16_t version = uint16_t(p[4]) | uint16_t(p[5]) << 8;
    if (version != kVersion)
        return fail("wrong version " + std::to_string(version) + ", expected " +
                    std::to_string(kVersion));
    // Covers the first 24 bytes; the last 4 hold the checksum itself.
    if (Crc32(p, kSize - 4) != GetU32(p + kSize - 4)) return fail("bad checksum");
    PlayerData d;
    d.level = int32_t(GetU32(p + 8));
    d.health = int32_t(GetU32(p + 12));
    d.xp = int32_t(GetU32(p + 16));
    uint32_t bits = GetU32(p + 20);
    std::memcpy(&d.stamina, &bits, 4);
    return d;
}

}  // namespace game::record
