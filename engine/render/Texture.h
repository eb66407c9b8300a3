// RGBA8 pictures in CPU memory, shared by materials and UI images. The GPU copy follows
// `version()`; textures are made by PNG decoding, procedural generation or code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/LiveCount.h"
#include "engine/core/Math.h"

namespace tf {

// Decoded pictures (every PNG that PngFile decodes) draw on one memory budget, so that many
// large pictures, each under the per-picture cap, cannot exhaust memory together. A texture
// holding a share gives it back when it is freed. The executable sets the limit from the
// "textureBudgetMiB" setting; until then it is kDefaultBytes.
class TextureBudget {
public:
    static constexpr size_t kDefaultBytes = size_t(512) << 20;

    class Share {
    public:
        Share() = default;
        Share(Share&& other) noexcept : m_bytes(other.m_bytes) { other.m_bytes = 0; }
        Share& operator=(Share&& other) noexcept;
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        ~Share() { Release(); }
        size_t bytes() const { return m_bytes; }
        void Release();

    private:
        friend class TextureBudget;
        explicit Share(size_t bytes) : m_bytes(bytes) {}
        size_t m_bytes = 0;
    };

    // Takes `bytes` when they fit in what is left of the limit; nothing otherwise.
    static std::optional<Share> Take(size_t bytes);
    static void SetLimit(size_t bytes);
    static size_t Limit();
    static size_t Used();
};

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
    // The picture is only drawn once made: nothing reads or edits its pixels afterwards (decoded
    // files, generated patterns, glyph atlases). A renderer that keeps its own copy may then
    // drop this one (ReleasePixels) once it has uploaded it.
    bool drawnOnly = false;

    // Row-major from the top row, 4 bytes per pixel (R, G, B, A). Empty once released.
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    // Editing a released picture starts again from transparent black.
    std::vector<uint8_t>& EditPixels();
    // Frees the CPU copy; the size stays. For a renderer that holds the picture itself.
    void ReleasePixels();
    // Gives a released picture its pixels back (read back from the renderer), unchanged.
    void RestorePixels(std::vector<uint8_t> rgba);
    bool pixelsReleased() const { return m_released; }
    void Resize(int width, int height);
    // Takes `rgba` (width * height * 4 bytes) as the picture, without a copy.
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);
    // The budget share paid for this picture, given back when the texture is freed or resized.
    void HoldBudgetShare(TextureBudget::Share share) { m_share = std::move(share); }
    size_t budgetBytes() const { return m_share.bytes(); }
    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    uint64_t version() const { return m_version; }

    // A 1x1 white picture: what untextured materials sample.
    static std::shared_ptr<Texture> White();
    // Textures alive in the process.
    static long LiveCount() { return tf::LiveCount<Texture>::live(); }

private:
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_pixels;
    uint64_t m_version = 1;
    bool m_released = false;
    TextureBudget::Share m_share;
    tf::LiveCount<Texture> m_live;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace tf
