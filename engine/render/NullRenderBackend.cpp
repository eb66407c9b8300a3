#include "engine/render/RenderBackend.h"

namespace tf {

// Counts what the GL back end would issue for the same frame, so that headless benchmarks and
// tests see the real draw-call economy.
int NullRenderBackend::Draw(const FrameData& frame) {
    int calls = 0;
    for (const CameraPass& c : frame.cameras) {
        if (c.clear == 0) ++calls;  // sky
        calls += int(c.shadowCasters.size() + c.batches.size() + c.blobs.size());
        if (c.additiveParticleCount > 0) ++calls;
        if (c.alphaParticleCount > 0) ++calls;
    }
    calls += int(frame.overlay.commands.size());
    return calls;
}

}  // namespace tf
