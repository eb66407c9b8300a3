/*
 * Implements the CPU side of a picture and the process-wide byte budget for decoded ones. The
 * budget is two atomics: Take reserves bytes and returns a move-only Share that subtracts them
 * again when released or destroyed. Edits and new contents raise a texture's version, while
 * ReleasePixels and RestorePixels leave it alone because the picture itself has not changed.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>

namespace tf {
namespace {
uint8_t ToByte(float v) {
    // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
std::atomic<size_t> g_budgetUsed{0};
std::atomic<size_t> g_budgetLimit{TextureBudget::kDefaultBytes};
}  // namespace

TextureBudget::Share& TextureBudget::Share::operator=(Share&& other) noexcept {
    if (this != &other) {
        Release();
        m_bytes = other.m_bytes;
        other.m_bytes = 0;
    }
    return *this;
}

void TextureBudget::Share::Release() {
    if (m_bytes) g_budgetUsed.fetch_sub(m_bytes);
    m_bytes = 0;
}

std::optional<TextureBudget::Share> TextureBudget::Take(size_t bytes) {
    // Pictures may be decoded off the main thread (scene preparation).
    size_t used = g_budgetUsed.load();
    // A failed exchange reloads `used`, so the limit is checked again against the fresh total.
    do {
        const size_t limit = g_budgetLimit.load();
        // Subtracting avoids overflow in `used + bytes`; the first test covers a limit lowered
        // below current use. With limit 100 and 70 used, 30 fits and 31 does not.
        if (used > limit || bytes > limit - used) return std::nullopt;
    } while (!g_budgetUsed.compare_exchange_weak(used, used + bytes));
    return Share(bytes);
}

void TextureBudget::SetLimit(size_t bytes) {
    g_budgetLimit.store(bytes);
}

size_t TextureBudget::Limit() {
    return g_budgetLimit.load();
}

size_t TextureBudget::Used() {
    return g_budgetUsed.load();
}

Texture::Texture(int width, int height) {
    Resize(width, height);
}

std::vector<uint8_t>& Texture::EditPixels() {
    if (m_released) {
        m_pixels.assign(size_t(m_width) * size_t(m_height) * 4, 0);
        m_released = false;
    }
    // The version rises when the reference is handed out, not when it is written through.
    ++m_version;
    return m_pixels;
}

void Texture::ReleasePixels() {
    // The budget share stays: the picture still exists, in the renderer's memory.
    std::vector<uint8_t>().swap(m_pixels);
    m_released = true;
}

void Texture::RestorePixels(std::vector<uint8_t> rgba) {
    // Pixels set or edited since the release win over a late read-back.
    if (!m_released) return;
    m_pixels = std::move(rgba);
    m_pixels.resize(size_t(m_width) * size_t(m_height) * 4, 0);
    m_released = false;
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    m_released = false;
    // The old share goes back here, so HoldBudgetShare has to follow SetPixels, not precede it.
    m_share.Release();
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_pixels = std::move(rgba);
    m_pixels.resize(size_t(m_width) * size_t(m_height) * 4, 255);
    ++m_version;
}

void Texture::Resize(int width, int height) {
    m_released = false;
    m_share.Release();
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_pixels.assign(size_t(m_width) * size_t(m_height) * 4, 255);
    ++m_version;
}

void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint8_t* p = &EditPixels()[(size_t(y) * size_t(m_width) + size_t(x)) * 4];
    p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_released) return {0, 0, 0, 0};
    const uint8_t* p = &m_pixels[(size_t(y) * size_t(m_width) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::shared_ptr<Texture> Texture::White() {
    static const auto white = [] {
        auto t = std::make_shared<Texture>(1, 1);
        t->name = "white";
        return t;
    }();
    return white;
}

}  // namespace tf
