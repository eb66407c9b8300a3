/*
 * Draws the minimap window in two stages: Populate lays the city picture, or plain ground, over a
 * disc or square, and PopulateMore adds the rim, the markers and the player's arrow as further
 * meshes. Both take centre, range and turn from a Minimap, and size the window from the rect less
 * its rim. Map space has y up and the screen has y down, so each crossing flips y. The city
 * picture is cached between calls and redrawn when the city changes.
 */
#include "engine/kits/MinimapView.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/Minimap.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void CityMapColors::Reflect(TypeInfo& t) {
    t.Field("ground", &CityMapColors::ground);
    t.Field("block", &CityMapColors::block);
    t.Field("street", &CityMapColors::street);
    t.Field("building", &CityMapColors::building);
}

void MinimapView::Reflect(TypeInfo& t) {
    t.Base<Graphic>();
    t.Field("map", &MinimapView::map);
    t.Field("city", &MinimapView::city);
    t.Field("round", &MinimapView::round);
    t.Field("colors", &MinimapView::colors);
    t.Field("rimColor", &MinimapView::rimColor);
    t.Field("rimWidth", &MinimapView::rimWidth);
    t.Field("arrowColor", &MinimapView::arrowColor);
    t.Field("outlineColor", &MinimapView::outlineColor);
    t.Field("arrowSize", &MinimapView::arrowSize);
    t.Field("pictureSize", &MinimapView::pictureSize);
}

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int kDiscSegments = 64;
constexpr float kGroundMargin = 200;  // metres of plain ground drawn around the city

// The first component of type T in the current world's scene objects.
template <class T>
T* FirstInScene() {
    // Without a current world the answer is null. Otherwise the roots are searched in order and
    // the first hit wins, so with several candidates the root order decides.
    if (!World::HasCurrent()) return nullptr;
    for (GameObject* root : World::Current().RootObjects())
        if (T* c = root->GetComponentInChildren<T>()) return c;
    return nullptr;
}

// Returns the new vertex's index, which callers use to build their triangles.
uint32_t AddVertex(UiMesh& m, Vector2 p, Vector2 uv, const Color& c) {
    m.vertices.push_back({p, uv, c});
    return uint32_t(m.vertices.size() - 1);
}

// A filled convex polygon (a fan from its first point).
void AddPolygon(UiMesh& m, const std::vector<Vector2>& points, const Color& c) {
    if (points.size() < 3) return;
    // Indices count from the vertices already in the mesh, so many polygons can share one. Four
    // points give the triangles (0, 1, 2) and (0, 2, 3) on top of `base`.
    const uint32_t base = uint32_t(m.vertices.size());
    for (const Vector2& p : points) AddVertex(m, p, {0.5f, 0.5f}, c);
    for (uint32_t i = 1; i + 1 < points.size(); ++i)
        m.indices.insert(m.indices.end(), {base, base + i, base + i + 1});
}

// Points are in screen space, where y grows downwards, so -half is the upper side. A value outside
// the enum falls to the default and draws as a circle.
std::vector<Vector2> ShapePoints(MarkerShape shape, Vector2 centre, float half) {
    switch (shape) {
        case MarkerShape::Square:
            return {centre + Vector2(-half, -half), centre + Vector2(half, -half),
                    centre + Vector2(half, half), centre + Vector2(-half, half)};
        case MarkerShape::Diamond:
            return {centre + Vector2(0, -half), centre + Vector2(half, 0),
                    centre + Vector2(0, half), centre + Vector2(-half, 0)};
        case MarkerShape::Triangle:  // pointing up the screen
            return {centre + Vector2(0, -half), centre + Vector2(half * 0.95f, half * 0.75f),
                    centre + Vector2(-half * 0.95f, half * 0.75f)};
        case MarkerShape::Circle:
        default: {
            std::vector<Vector2> pts;
            constexpr int kSegments = 20;
            for (int i = 0; i < kSegments; ++i) {
                const float a = kTwoPi * float(i) / kSegments;
                pts.push_back(centre + half * Vector2(std::cos(a), std::sin(a)));
            }
            return pts;
        }
    }
}

// The player's arrow: an arrowhead with a notched tail, `half` from the centre to its tip,
// turned `degrees` clockwise on screen. Two triangles, each side of the notch.
void AddArrow(UiMesh& m, Vector2 centre, float half, float degrees, const Color& c) {
    const float a = degrees * math::kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    auto at = [&](float x, float y) {  // x right, y up, before turning
        // Turns clockwise first, then negates y for the screen. At 90 degrees the tip (0, 1)
        // becomes (1, 0), pointing right.
        return centre + half * Vector2(x * cs + y * sn, -(-x * sn + y * cs));
    };
    const Vector2 tip = at(0, 1), right = at(0.7f, -0.6f), notch = at(0, -0.25f),
                  left = at(-0.7f, -0.6f);
    // The notch makes the outline concave, which a single fan can't be relied on to fill, so each
    // half is its own triangle.
    AddPolygon(m, {tip, right, notch}, c);
    AddPolygon(m, {tip, notch, left}, c);
}

}  // namespace

// An assigned map wins over the scene search. The found one isn't stored, so the search runs again
// on each call and follows changes in the scene.
Minimap* MinimapView::resolvedMap() const {
    if (Minimap* m = map.get()) return m;
    return FirstInScene<Minimap>();
}

CityGenerator* MinimapView::resolvedCity() const {
    if (CityGenerator* c = city.get()) return c;
    return FirstInScene<CityGenerator>();
}

const CityMapPicture& MinimapView::picture() const {
    CityGenerator* c = resolvedCity();
    // Redraws when the city differs from the one last drawn, or when there is a city but no
    // texture yet. Colours and pictureSize aren't part of this test. Losing the city resets the
    // picture to an empty one.
    if (c != m_pictureOf.get() || (c && !m_picture.texture)) {
        m_picture = c ? DrawCityMap(*c, colors, pictureSize, kGroundMargin) : CityMapPicture{};
        m_pictureOf = c;
    }
    return m_picture;
}

Vector2 MinimapView::windowCentre() const {
    RectTransform* rt = rectTransform();
    return rt ? rt->screenRect().center() : Vector2(0, 0);
}

float MinimapView::windowRadius() const {
    RectTransform* rt = rectTransform();
    if (!rt) return 0;
    const Rect r = rt->screenRect();
    // Leaves room for the rim, which is drawn outwards from this radius. A 200 by 160 rect with a
    // rim of 4 at scale 1 gives 76, and the rim ends at 80, the rect's nearest edge.
    return std::max(0.0f, std::min(r.width, r.height) * 0.5f - rimWidth * rt->scaleFactor());
}

Vector2 MinimapView::MapToScreen(const Vector2& m) const {
    const float r = windowRadius();
    return windowCentre() + Vector2(m.x * r, -m.y * r);
}

std::vector<MinimapView::Placed> MinimapView::PlaceMarkers() const {
    std::vector<Placed> out;
    const Minimap* mm = resolvedMap();
    RectTransform* rt = rectTransform();
    if (!mm || !rt) return out;
    const float scale = rt->scaleFactor(), radius = windowRadius();
    const Vector2 centre = windowCentre();
    for (MinimapMarker* marker : mm->ShownMarkers()) {
        const float size = std::max(marker->size, 0.0f) * scale;
        // The icon stays whole inside the window: its centre keeps half its size from the rim.
        const float limit = std::max(radius - size * 0.5f, 0.0f);
        // From map space to a screen offset: distance 1 on the map becomes the window's radius.
        Vector2 offset = mm->ToMap(marker->transform()->position()) * radius;
        offset.y = -offset.y;
        // The distance is measured to suit the window's outline: straight-line for a disc, the
        // larger axis for a square, so that a square window's corners stay usable.
        const float reach =
            round ? glm::length(offset) : std::max(std::abs(offset.x), std::abs(offset.y));
        bool onEdge = false;
        if (reach > limit) {
            if (!marker->keepOnEdge) continue;
            // Shortens the offset without changing its direction. In a square window with radius
            // 100 and size 26 the limit is 87, so (100, 50) becomes (87, 43.5). Here reach exceeds
            // a limit of at least 0, so the division is never by zero.
            offset *= limit / reach;
            onEdge = true;
        }
        out.push_back({marker, centre + offset, size, onEdge});
    }
    return out;
}

void MinimapView::Populate(UiMesh& out) const {
    const Minimap* mm = resolvedMap();
    if (!mm) {
        // The flag keeps this to one warning, as drawing can be repeated many times without a map.
        if (!m_warnedNoMap)
            Log::Warning("MinimapView '", gameObject()->name, "': no minimap to show");
        m_warnedNoMap = true;
        return;
    }
    const CityMapPicture& pic = picture();
    const float radius = windowRadius();
    if (radius <= 0) return;
    const Color tinted = color * tint();
    out.texture = pic.texture;
    // A picture already holds the city's colours and takes just the tint; without one the window
    // is filled with the ground colour.
    const Color c = pic.texture ? tinted : colors.ground * tinted;
    const Vector2 centre = windowCentre();
    // Each corner samples the picture where its map point lies in the world, so the window
    // scrolls (and, heading-up, turns) over the streets.
    auto vertex = [&](Vector2 m) {
        const Vector2 uv = pic.texture ? pic.UvAt(mm->FromMap(m)) : Vector2(0.5f);
        return AddVertex(out, centre + Vector2(m.x, -m.y) * radius, uv, c);
    };
    if (round) {
        const uint32_t mid = vertex({0, 0});
        for (int i = 0; i < kDiscSegments; ++i) {
            const float a = kTwoPi * float(i) / kDiscSegments;
            vertex({std::cos(a), std::sin(a)});
        }
        // A fan around `mid`, with the modulo closing the circle: the last triangle, i = 63, joins
        // mid + 64 back to mid + 1.
        for (uint32_t i = 0; i < uint32_t(kDiscSegments); ++i)
            out.indices.insert(out.indices.end(),
                               {mid, mid + 1 + i, mid + 1 + (i + 1) % uint32_t(kDiscSegments)});
    } else {
        const uint32_t base = vertex({-1, -1});
        vertex({1, -1});
        vertex({1, 1});
        vertex({-1, 1});
        out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

// Appends meshes in paint order: rim and shape markers, one mesh for each distinct icon texture,
// then the arrow. A mesh holds one texture, which is why icons can't join the shapes.
void MinimapView::PopulateMore(std::vector<UiMesh>& out) const {
    const Minimap* mm = resolvedMap();
    RectTransform* rt = rectTransform();
    if (!mm || !rt) return;
    const float radius = windowRadius(), scale = rt->scaleFactor();
    if (radius <= 0) return;
    const Color tinted = color * tint();
    const Vector2 centre = windowCentre();

    // The rim and the shape markers over plain colour.
    UiMesh& shapes = out.emplace_back();
    const float rim = rimWidth * scale;
    if (rim > 0) {
        const Color rc = rimColor * tinted;
        const uint32_t base = uint32_t(shapes.vertices.size());
        if (round) {
            for (int i = 0; i < kDiscSegments; ++i) {
                const float a = kTwoPi * float(i) / kDiscSegments;
                const Vector2 d(std::cos(a), std::sin(a));
                // Starts one pixel inside the window's edge, so the rim overlaps the map and no
                // gap shows between them.
                AddVertex(shapes, centre + d * (radius - 1), {0.5f, 0.5f}, rc);
                AddVertex(shapes, centre + d * (radius + rim), {0.5f, 0.5f}, rc);
            }
            for (uint32_t i = 0; i < uint32_t(kDiscSegments); ++i) {
                const uint32_t j = (i + 1) % uint32_t(kDiscSegments);
                // Vertices come in inner and outer pairs: a and b belong to this angle, c and d to
                // the next. At i = 63, j wraps to 0 and closes the ring.
                const uint32_t a = base + 2 * i, b = a + 1, c = base + 2 * j, d = c + 1;
                shapes.indices.insert(shapes.indices.end(), {a, b, d, a, d, c});
            }
        } else {
            const float in = radius - 1, outer = radius + rim;
            // The top and bottom bars run the full width, corners included, and the side bars fill
            // the height between them. No corner is painted twice, which would show with a
            // translucent rim colour.
            shapes.AddQuad(centre + Vector2(-outer, -outer), centre + Vector2(outer, -in),
                           {0.5f, 0.5f}, {0.5f, 0.5f}, rc);
            shapes.AddQuad(centre + Vector2(-outer, in), centre + Vector2(outer, outer),
                           {0.5f, 0.5f}, {0.5f, 0.5f}, rc);
            shapes.AddQuad(centre + Vector2(-outer, -in), centre + Vector2(-in, in), {0.5f, 0.5f},
                           {0.5f, 0.5f}, rc);
            shapes.AddQuad(centre + Vector2(in, -in), centre + Vector2(outer, in), {0.5f, 0.5f},
                           {0.5f, 0.5f}, rc);
        }
    }
    const std::vector<Placed> placed = PlaceMarkers();
    // Scales with the canvas but never gets thinner than 1.5 pixels: scale 2 gives 5, while scale
    // 0.5 would give 1.25 and is raised to 1.5.
    const float outline = std::max(1.5f, 2.5f * scale);
    std::map<Texture*, size_t> pictures;  // one mesh per icon picture, after the shapes
    // Shape markers are finished before any icon mesh is added, because growing `out` can move its
    // elements and leave the `shapes` reference dangling. Keep the two loops apart.
    for (const Placed& p : placed) {
        const MinimapMarker& m = *p.marker;
        const float half = p.size * 0.5f;
        if (m.icon) continue;
        // The border is the same shape grown by `outline` and painted first, so the coloured one
        // must follow it.
        AddPolygon(shapes, ShapePoints(m.shape, p.position, half + outline), outlineColor * tinted);
        AddPolygon(shapes, ShapePoints(m.shape, p.position, half), m.color * tinted);
    }
    for (const Placed& p : placed) {
        const MinimapMarker& m = *p.marker;
        if (!m.icon) continue;
        // Stores an index, not a pointer, since `out` may reallocate. out.size() is read before
        // the append, so it is the position the new mesh is about to take.
        auto [it, fresh] = pictures.try_emplace(m.icon.get(), out.size());
        if (fresh) out.emplace_back().texture = m.icon;
        const Vector2 half(p.size * 0.5f);
        out[it->second].AddQuad(p.position - half, p.position + half, {0, 0}, {1, 1},
                                m.color * tinted);
    }

    // The player's arrow on top of everything.
    UiMesh& arrow = out.emplace_back();
    const float half = arrowSize * scale * 0.5f;
    // Growing the arrow from its centre widens the slanted sides less than the tip, so the outline
    // is enlarged by 1.6: at scale 1 the tip gains 2.5 * 1.6 = 4 pixels.
    AddArrow(arrow, centre, half + outline * 1.6f, mm->arrowAngle(), outlineColor * tinted);
    AddArrow(arrow, centre, half, mm->arrowAngle(), arrowColor * tinted);
}

}  // namespace tf
