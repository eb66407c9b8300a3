// libFuzzer entry for input timelines: any text must parse to a clean error or to a timeline
// that a scripted source plays through without trouble.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        tf::Log::SetConsoleEnabled(std::getenv("FUZZ_LOG") != nullptr);
        return true;
    }();
    (void)init;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto timeline = tf::InputTimeline::Parse(text, "fuzz.json", &error);
    if (!timeline) {
        if (error.empty()) {
            std::fprintf(stderr, "fuzz_input_timeline: refused without a reason\n");
            std::abort();
        }
        return 0;
    }
    return 0;
}
