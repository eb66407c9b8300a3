// The OpenGL back end: instanced lit / unlit meshes with a sun shadow map, sky gradient, fog,
// billboard particles and the 2D overlay. Uses only what OpenGL 3.3 core and OpenGL ES 3.0 both
// have. Needs a current context (Window) for its whole life.
#pragma once

#include <memory>

#include "engine/render/RenderBackend.h"

namespace tf {

class GlRenderBackend final : public RenderBackend {
public:
    // Null with `error` set when the shaders do not build on this driver.
    static std::unique_ptr<GlRenderBackend> Create(bool gles, std::string* error);
    ~GlRenderBackend() override;

    bool drawsPixels() const override { return true; }
    int Draw(const FrameData& frame) override;
    bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
    std::string description() const override;

    // Once on, textures marked `drawnOnly` give up their CPU copy when uploaded: the driver
    // holds the picture. When the backend goes, the textures still alive get their pixels back
    // (read from the GPU), so that another backend can upload them again.
    void SetReleaseUploadedPixels(bool on);
    // Uploads of textures whose pixels another backend still held (drawn blank).
    long blankUploads() const;

    static constexpr int kShadowMapSize = 2048;

private:
    GlRenderBackend();
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace tf
