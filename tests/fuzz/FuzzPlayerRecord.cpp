// libFuzzer entry for the player record: any bytes must decode to a clean refusal or to a
// record that encodes back to the same bytes (and a good checksum), but for the two reserved bytes
// after the version: the reader ignores them (a record with a good checksum is kept) and the writer
// writes zeros.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/persist/PlayerRecordCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto record = game::record::Decode(bytes, &problem);
    if (!record) {
        if (problem.empty()) {
            std::fprintf(stderr, "fuzz_player_record: refused without a reason\n");
            std::abort();
        }
        return 0;
    }
    // The stamina may be any bit pattern (a NaN too): compare the bytes, not the values.
    std::string expected = bytes;
    expected[6] = expected[7] = 0;
    const std::string encoded = game::record::Encode(*record);
    const size_t body = game::record::kSize - 4;  // all but the checksum
    if (encoded.compare(0, body, expected, 0, body) != 0 || !game::record::Decode(encoded)) {
        std::fprintf(stderr, "fuzz_player_record: a decoded record encodes differently\n");
        std::abort();
    }
    return 0;
}
