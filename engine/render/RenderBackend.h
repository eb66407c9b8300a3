// What the render system hands to a back end each frame: cameras with their instanced batches,
// the sun, particles and the 2D overlay. Back ends: OpenGL (windowed / offscreen) and null
// (headless: counts the same draw calls, touches no GPU).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

namespace tf {

struct InstanceData {
    Matrix4 model{1.0f};
    Color color{1, 1, 1, 1};
    Color emission{0, 0, 0, 0};
};

// One draw call: every instance of one mesh with one texture and one lighting mode.
struct DrawBatch {
    MeshPtr mesh;
    TexturePtr texture;  // null: white
    Vector2 tiling{1, 1};
    bool lit = true;
    bool receiveShadows = true;
    BlendMode blend = BlendMode::Opaque;
    std::vector<InstanceData> instances;
};

struct ParticleVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

struct CameraPass {
    Matrix4 view{1.0f}, projection{1.0f};
    Vector3 position{0, 0, 0};
    int clear = 0;  // CameraClear
    Color background, skyTop, skyHorizon, skyGround;
    std::vector<DrawBatch> batches;        // opaque first, then blended
    std::vector<DrawBatch> shadowCasters;  // for the shadow map (empty: no shadow pass)
    std::vector<DrawBatch> blobs;          // blob shadows (a disc mesh, alpha)
    Matrix4 lightViewProjection{1.0f};
    // Particle quads, 6 vertices each; built only for back ends that draw pixels, but the counts
    // are always set.
    std::vector<ParticleVertex> additiveParticles, alphaParticles;
    int additiveParticleCount = 0, alphaParticleCount = 0;
};

struct SunLight {
    bool present = false;
    Vector3 direction{0, -1, 0};
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float shadowStrength = 0.6f;
    bool shadowMap = false;
};

// 2D overlay in screen pixels (origin top-left), drawn after every camera.
struct OverlayVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
};
struct OverlayCommand {
    TexturePtr texture;  // null: white
    uint32_t firstIndex = 0, indexCount = 0;
    bool clip = false;
    float clipX = 0, clipY = 0, clipW = 0, clipH = 0;  // pixels, top-left origin
};
struct OverlayList {
    std::vector<OverlayVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<OverlayCommand> commands;
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

struct FrameData {
    int width = 0, height = 0;
    SunLight sun;
    RenderSettings settings;
    std::vector<CameraPass> cameras;  // in draw order
    OverlayList overlay;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // False for the null back end: overlay geometry and particle quads need not be built.
    virtual bool drawsPixels() const = 0;
    // Draws the frame; returns the number of draw calls issued.
    virtual int Draw(const FrameData& frame) = 0;
    // The last drawn frame as RGBA rows from the top; false without pixels.
    virtual bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) = 0;
    virtual std::string description() const = 0;
};

class NullRenderBackend final : public RenderBackend {
public:
    bool drawsPixels() const override { return false; }
    int Draw(const FrameData& frame) override;
    bool ReadPixels(int&, int&, std::vector<uint8_t>&) override { return false; }
    std::string description() const override { return "null renderer"; }
};

}  // namespace tf
