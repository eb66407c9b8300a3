/*
 * Builds the triangles for images in screen pixels, along with the colour and mesh helpers they
 * use. An image reads its rectangle and tinted colour, then emits one quad for a whole or straight
 * fill and a triangle fan for a radial one. Texture coordinates are derived from each vertex's
 * position in the full rectangle, so a partial fill crops the picture instead of squeezing it.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace tf {

Color operator*(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Appends to whatever the mesh already holds, which is why the indices start at `base`. Both
// triangles share the diagonal from p0 to p1.
void UiMesh::AddQuad(Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, const Color& c) {
    const uint32_t base = uint32_t(vertices.size());
    vertices.push_back({{p0.x, p0.y}, {uv0.x, uv0.y}, c});
    vertices.push_back({{p1.x, p0.y}, {uv1.x, uv0.y}, c});
    vertices.push_back({{p1.x, p1.y}, {uv1.x, uv1.y}, c});
    vertices.push_back({{p0.x, p1.y}, {uv0.x, uv1.y}, c});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

float UiMesh::Area() const {
    float a = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vector2 p = vertices[indices[i]].position, q = vertices[indices[i + 1]].position,
                      r = vertices[indices[i + 2]].position;
        // Half the absolute cross product, so winding does not matter; overlapping triangles are
        // each counted in full.
        a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Image::OnEnable() {
    // A sprite that is already set takes precedence over the asset.
    if (!sprite && spriteAsset) sprite = spriteAsset.shared();
}

// Adds geometry without clearing `out`. With no RectTransform, only the texture is set.
void Image::Populate(UiMesh& out) const {
    out.texture = sprite;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->screenRect();
    const Color c = color * tint();
    // Texture v runs down the picture, as screen y does.
    const Vector2 uv0(uvRect.x, uvRect.y), uvSize(uvRect.z, uvRect.w);
    // Maps a screen point to the shown part of the texture; the minimum size avoids dividing by
    // zero. With x 100, width 200 and uvRect x 0.5, width 0.5, a point at 150 gives 0.5 + 0.25 *
    // 0.5 = 0.625.
    auto uvAt = [&](Vector2 p) {
        return uv0 + Vector2((p.x - r.x) / std::max(r.width, 1e-6f),
                             (p.y - r.y) / std::max(r.height, 1e-6f)) *
                         uvSize;
    };
    const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (type == ImageType::Simple || fill >= 1.0f) {
        out.AddQuad({r.x, r.y}, {r.xMax(), r.yMax()}, uvAt({r.x, r.y}), uvAt({r.xMax(), r.yMax()}),
                    c);
        return;
    }
    // Also keeps `sweep` below from being zero, which the radial code divides by.
    if (fill <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
        float w = r.width * fill;
        Vector2 p0 = fillOrigin == 1 ? Vector2(r.xMax() - w, r.y) : Vector2(r.x, r.y);
        Vector2 p1 = p0 + Vector2(w, r.height);
        out.AddQuad(p0, p1, uvAt(p0), uvAt(p1), c);
        return;
    }
    if (fillMethod == FillMethod::Vertical) {
        float h = r.height * fill;
        // Origin 0 is the bottom: on screen that is the larger y.
        Vector2 p0 = fillOrigin == 1 ? Vector2(r.x, r.y) : Vector2(r.x, r.yMax() - h);
        Vector2 p1 = p0 + Vector2(r.width, h);
        out.AddQuad(p0, p1, uvAt(p0), uvAt(p1), c);
        return;
    }
    // Radial: a fan from the centre over the swept angle, clipped to the rectangle. Angles are
    // measured on screen (Y up for the maths, flipped when emitting) from the +x axis.
    const Vector2 centre = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    const float startDeg[4] = {270, 0, 90, 180};  // bottom, right, top, left
    const float start = startDeg[std::clamp(fillOrigin, 0, 3)] * math::kDeg2Rad;
    // Angles grow counter-clockwise, so a clockwise fill has a negative sweep: a quarter from the
    // top runs from 90 to 0 degrees.
    const float sweep = fill * 6.2831853f * (fillClockwise ? -1.0f : 1.0f);
    // Finds where a ray from the centre leaves the rectangle: the nearer of its hits on a vertical
    // and a horizontal side. A ray parallel to a side gets a huge distance, so the other side
    // wins.
    auto boundary = [&](float a) {
        const float cx = std::cos(a), sy = std::sin(a);
        const float tx = std::abs(cx) > 1e-6f ? hw / std::abs(cx) : 1e30f;
        const float ty = std::abs(sy) > 1e-6f ? hh / std::abs(sy) : 1e30f;
        const float t = std::min(tx, ty);
        return Vector2(centre.x + cx * t, centre.y - sy * t);
    };
    // Sample at the ends and at every corner crossed, so the fan's edges lie on the rectangle.
    std::vector<float> angles{start};
    const float cornerA = std::atan2(hh, hw);
    const float corners[4] = {cornerA, 3.14159265f - cornerA, 3.14159265f + cornerA,
                              6.2831853f - cornerA};
    // A sweep can run below 0 or past 360 degrees, so each corner is also tried one turn earlier
    // and later.
    for (int turn = -1; turn <= 1; ++turn)
        for (float k : corners) {
            float a = k + float(turn) * 6.2831853f;
            // Dividing by the signed sweep gives progress from 0 to 1 in either direction. In a
            // square, the quarter from 90 to 0 meets the 45 degree corner at 0.5. The strict
            // bounds leave out corners that coincide with an end.
            float t = (a - start) / sweep;
            if (t > 0 && t < 1) angles.push_back(a);
        }
    angles.push_back(start + sweep);
    // Corners were added in turn order; the fan needs its neighbours in sweep order.
    std::sort(angles.begin(), angles.end(),
              [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
    const uint32_t base = uint32_t(out.vertices.size());
    out.vertices.push_back({centre, uvAt(centre), c});
    for (float a : angles) {
        Vector2 p = boundary(a);
        out.vertices.push_back({p, uvAt(p), c});
    }
    // Joins neighbouring rim points to the centre: three angles give two triangles, and the last
    // point is not joined back to the first.
    for (uint32_t i = 1; i + 1 < uint32_t(angles.size() + 1); ++i)
        out.indices.insert(out.indices.end(), {base, base + i, base + i + 1});
}

}  // namespace tf
