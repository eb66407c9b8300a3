// RGBA8 pictures in CPU memory, shared by materials and UI images. The GPU copy follows
// `version()`; textures are made by PNG decoding, procedural generation or code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace tf {

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Repeat, Clamp };

class Texture {
public:
    static constexpr const char* kAssetKind = "texture";
    Texture() = default;
    Texture(int width, int height);

    std::string name;
    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Repeat;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Row-major from the top row, 4 bytes per pixel (R, G, B, A).
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    std::vector<uint8_t>& EditPixels() {
        ++m_version;
        return m_pixels;
    }
    void Resize(int width, int height);
    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    uint64_t version() const { return m_version; }

    // A 1x1 white picture: what untextured materials sample.
    static std::shared_ptr<Texture> White();

private:
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_pixels;
    uint64_t m_version = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace tf
