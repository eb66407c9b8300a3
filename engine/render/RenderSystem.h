// The frame's rendering (frame step 9): gathers the enabled renderers of active objects, culls
// them against each camera's frustum and layer mask, groups them into instanced batches (one draw
// per mesh + texture + lighting mode), adds shadow casters, particles and the UI overlay, and
// hands the frame to its back end (OpenGL, or the null back end when headless).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/RenderBackend.h"

namespace tf {

struct RenderStats {
    int drawCalls = 0;
    int batches = 0;  // instanced batches over all cameras (shadow pass excluded)
    int visibleRenderers = 0;
    int culledRenderers = 0;  // outside the frustum or the layer mask
    int particles = 0;
    long frame = -1;
    double cpuMilliseconds = 0;  // gathering, batching and back-end submission
};

class RenderSystem final : public WorldSystem {
public:
    // Without a back end: the null renderer.
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend = nullptr);
    ~RenderSystem() override;

    void OnRender(World& world) override;

    // Fills the overlay (UI) every frame; `buildGeometry` is false when nothing is drawn.
    using OverlayProvider = std::function<void(OverlayList& out, bool buildGeometry)>;
    int AddOverlayProvider(OverlayProvider provider);
    void RemoveOverlayProvider(int id);

    const RenderStats& stats() const { return m_stats; }
    const FrameData& lastFrame() const { return m_frame; }
    RenderBackend& backend() { return *m_backend; }

    // Writes the last drawn frame as PNG; false (with `error`) without pixels or on write errors.
    bool SaveScreenshot(const std::string& path, std::string* error);

private:
    class Batcher;
    void BuildCamera(class Camera& cam, CameraPass& pass, const SunLight& sun);
    void AddParticles(const Camera& cam, CameraPass& pass, bool buildQuads);

    std::unique_ptr<RenderBackend> m_backend;
    std::vector<std::pair<int, OverlayProvider>> m_overlays;
    int m_nextOverlayId = 0;
    FrameData m_frame;
    RenderStats m_stats;
    MeshPtr m_blobMesh;
    MaterialPtr m_blobMaterial;
    // Kept between frames so that a frame like the last one allocates nothing.
    std::unique_ptr<Batcher> m_main, m_casters, m_blobBatch;
    std::vector<class Camera*> m_cameras;
};

}  // namespace tf
