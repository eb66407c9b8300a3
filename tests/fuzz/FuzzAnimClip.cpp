// libFuzzer entry for animation files: any text as a clip and as a controller must give a
// clean error or an asset that can be sampled.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Log.h"

namespace {

// Plays the clip over two passes: each curve at several times, the events in between.
void Sample(const tf::AnimationClip& clip) {
    const double span = 2.0 * double(clip.length);
    for (int i = 0; i <= 8; ++i) {
        const float t = clip.LocalTime(span * i / 8.0);
        for (const tf::ClipCurve& curve : clip.curves) (void)curve.Evaluate(t);
    }
    size_t events = 0;
    clip.VisitEvents(0.0, span, true, [&](const tf::ClipEvent&) { return ++events < 100000; });
}

void Refused(const char* what, const std::string& error) {
    if (!error.empty()) return;
    std::fprintf(stderr, "fuzz_anim_clip: %s refused without a reason\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        tf::Log::SetConsoleEnabled(std::getenv("FUZZ_LOG") != nullptr);
        return true;
    }();
    (void)init;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto clip = tf::ParseAnimationClip(text, "fuzz.clip.json", &error)) {
        Sample(*clip);
    } else {
        Refused("a clip", error);
    }
    error.clear();
    if (!tf::ParseAnimatorController(text, "fuzz.controller.json", &error))
        Refused("a controller", error);
    return 0;
}
