/*
 * Paints a city into a CPU pixel buffer in layers: ground, street or block for each texel first,
 * then the building footprints over them. The world rectangle comes from the city's transformed
 * corners plus the margin, sets the texel size and is finally adjusted to whole texels. UvAt
 * depends on that last step, since it maps world points through the stored rectangle.
 */
#include "engine/kits/CityMapPicture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/kits/CityGenerator.h"

namespace tf {

Vector2 CityMapPicture::UvAt(const Vector3& world) const {
    // The lower limit keeps the divisions below from dividing by zero when the rectangle has no
    // extent.
    const Vector2 span = glm::max(worldMax - worldMin, Vector2(1e-3f));
    return {(world.x - worldMin.x) / span.x, (worldMax.y - world.z) / span.y};
}

CityMapPicture DrawCityMap(const CityGenerator& city, const CityMapColors& colors, int pixels,
                           float margin) {
    const Transform* t = city.transform();
    const float hx = city.sizeX() * 0.5f, hz = city.sizeZ() * 0.5f;
    margin = std::max(margin, 0.0f);
    CityMapPicture pic;
    pic.worldMin = Vector2(1e30f);
    pic.worldMax = Vector2(-1e30f);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            // All four corners are needed, because which of them reaches furthest depends on how
            // the city is turned.
            const Vector3 w = t->TransformPoint(Vector3(sx * hx, 0, sz * hz));
            pic.worldMin = glm::min(pic.worldMin, Vector2(w.x, w.z));
            pic.worldMax = glm::max(pic.worldMax, Vector2(w.x, w.z));
        }
    pic.worldMin -= Vector2(margin);
    pic.worldMax += Vector2(margin);

    const Vector2 span = pic.worldMax - pic.worldMin;
    const int longest = std::clamp(pixels, 16, 2048);
    // Texels are square: a 400 x 200 m rectangle at 512 pixels gives 0.78125 m per texel and a
    // picture of 512 x 256.
    const float perPixel = std::max(span.x, span.y) / float(longest);
    // (A hair under a whole texel is rounding, not a texel more.)
    const int w = std::max(1, int(std::ceil(span.x / perPixel - 1e-3f)));
    const int h = std::max(1, int(std::ceil(span.y / perPixel - 1e-3f)));
    auto texel = [](const Color& c) {
        auto b = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        return std::array<uint8_t, 4>{b(c.r), b(c.g), b(c.b), b(c.a)};
    };
    const auto ground = texel(colors.ground), block = texel(colors.block),
               street = texel(colors.street), roof = texel(colors.building);
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    auto put = [&](int x, int y, const std::array<uint8_t, 4>& c) {
        std::copy(c.begin(), c.end(), rgba.begin() + (ptrdiff_t(y) * w + x) * 4);
    };
    // Row 0 is the north edge; each texel takes the kind of ground at its centre.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Vector3 world(pic.worldMin.x + (float(x) + 0.5f) * perPixel, 0,
                                pic.worldMax.y - (float(y) + 0.5f) * perPixel);
            // The half sizes hx and hz are in the generator's own space, so the point has to be
            // brought there before comparing.
            const Vector3 local = t->InverseTransformPoint(world);
            const bool inside = std::abs(local.x) <= hx && std::abs(local.z) <= hz;
            put(x, y, !inside ? ground : city.IsOnStreet(world) ? street : block);
        }
    for (const CityGenerator::Footprint& b : city.Buildings()) {
        // Rounding inwards keeps only texels wholly inside the footprint: edges at 2.3 and 6.8
        // fill texels 3 to 5, and a footprint narrower than a texel may fill none.
        const int x0 = int(std::ceil((b.center.x - b.size.x * 0.5f - pic.worldMin.x) / perPixel));
        const int x1 = int(std::floor((b.center.x + b.size.x * 0.5f - pic.worldMin.x) / perPixel));
        const int y0 = int(std::ceil((pic.worldMax.y - b.center.z - b.size.z * 0.5f) / perPixel));
        const int y1 = int(std::floor((pic.worldMax.y - b.center.z + b.size.z * 0.5f) / perPixel));
        for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) put(x, y, roof);
    }
    // The picture covers exactly w * h texels of `perPixel` metres from its north-west corner.
    pic.worldMax = Vector2(pic.worldMin.x + float(w) * perPixel, pic.worldMax.y);
    // The row count was rounded, so the south edge moves to match it; otherwise UvAt would be
    // slightly out of step with the rows.
    pic.worldMin.y = pic.worldMax.y - float(h) * perPixel;
    pic.texture = std::make_shared<Texture>();
    pic.texture->name = "CityMap";
    pic.texture->wrap = TextureWrap::Clamp;
    pic.texture->SetPixels(w, h, std::move(rgba));
    return pic;
}

}  // namespace tf
