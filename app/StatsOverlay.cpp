/*
 * Draws a panel of frame timings over the game's picture. The constructor registers a provider
 * with the render system, which calls Build when geometry is wanted; Build reads the FrameStats
 * afresh each time and stores nothing. Output goes into one shared vertex and index list, cut into
 * draw commands by Begin and End: first the untextured panel and graph, then the text with the
 * font's atlas. The stats and the render system are held by reference and must outlive the
 * overlay.
 */
#include "app/StatsOverlay.h"

#include <algorithm>
#include <cstdio>

#include "app/FrameStats.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Font.h"

namespace tf::app {
namespace {

constexpr float kMargin = 8, kPadding = 6, kTextPx = 14;
constexpr float kPanelWidth = 320, kGraphHeight = 60;
constexpr float kGraphScaleMs = 33.3f;  // the graph's top: two frames at 60 fps
// Sizes both the text array and the panel. Raising it needs another snprintf in Build, or an
// unfilled line would be drawn.
constexpr int kLines = 4;

// Adds a rectangle with opposite corners `a` and `b` as two triangles sharing a diagonal. Indices
// are offset by the vertices already present: with 8 in the list, they are 8, 9, 10, 8, 10, 11.
void Quad(OverlayList& out, Vector2 a, Vector2 b, Vector2 uvA, Vector2 uvB, const Color& c) {
    const uint32_t base = uint32_t(out.vertices.size());
    out.vertices.push_back({{a.x, a.y}, {uvA.x, uvA.y}, c});
    out.vertices.push_back({{b.x, a.y}, {uvB.x, uvA.y}, c});
    out.vertices.push_back({{b.x, b.y}, {uvB.x, uvB.y}, c});
    out.vertices.push_back({{a.x, b.y}, {uvA.x, uvB.y}, c});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + i);
}

// Starts a draw command for what follows, with `texture` (null: white).
void Begin(OverlayList& out, TexturePtr texture) {
    OverlayCommand c;
    c.texture = std::move(texture);
    c.firstIndex = uint32_t(out.indices.size());
    out.commands.push_back(std::move(c));
}

// Closes the command opened by the last Begin, so the two must come in pairs and not nest. Its
// length is what was added since: starting at index 12 with 30 now present gives 18. An empty
// command is dropped.
void End(OverlayList& out) {
    OverlayCommand& c = out.commands.back();
    c.indexCount = uint32_t(out.indices.size()) - c.firstIndex;
    if (c.indexCount == 0) out.commands.pop_back();
}

}  // namespace

StatsOverlay::StatsOverlay(const FrameStats& stats, RenderSystem& render)
    : m_stats(stats), m_render(render) {
    m_providerId = m_render.AddOverlayProvider([this](OverlayList& out, bool buildGeometry) {
        if (buildGeometry) Build(out);
    });
}

StatsOverlay::~StatsOverlay() {
    // The provider captured `this`, so it must be gone before the object is.
    m_render.RemoveOverlayProvider(m_providerId);
}

bool StatsOverlay::OnKeyDown(int keyCode) {
    if (keyCode != kToggleKey) return false;
    Toggle();
    return true;
}

void StatsOverlay::Build(OverlayList& out) const {
    if (!m_visible) return;
    const int n = m_stats.recentCount();
    // Stands in for the newest sample until a first frame has been measured.
    const FrameSample none;
    const FrameSample& last = n > 0 ? m_stats.recent(0) : none;
    double frameSum = 0;
    for (int i = 0; i < n; ++i) frameSum += m_stats.recent(i).frameMs;
    // The rate over the whole history, not the mean of single-frame rates: 120 frames taking 2000
    // ms give 60 fps. No samples, or a zero sum, give 0.
    const double fps = frameSum > 0 ? double(n) * 1000.0 / frameSum : 0;

    char lines[kLines][96];
    std::snprintf(lines[0], sizeof lines[0], "%.1f fps   frame %.2f ms", fps, double(last.frameMs));
    std::snprintf(lines[1], sizeof lines[1], "sim %.3f ms   render %.3f ms", double(last.simMs),
                  double(last.renderMs));
    std::snprintf(lines[2], sizeof lines[2], "sim p99 %.3f ms   max %.3f ms",
                  m_stats.sim().Percentile(0.99), m_stats.sim().max());
    std::snprintf(lines[3], sizeof lines[3], "draw calls %d   objects %d", last.drawCalls,
                  last.objects);

    const float lineH = kTextPx * 1.25f;
    const Vector2 topLeft(kMargin, kMargin);
    // Three paddings (above the text, between text and graph, below the graph), four lines of 17.5
    // and the graph: 18 + 70 + 60 = 148 pixels.
    const float height = kPadding * 3 + lineH * kLines + kGraphHeight;
    const Vector2 graphTop(topLeft.x + kPadding, topLeft.y + kPadding * 2 + lineH * kLines);
    const float graphWidth = kPanelWidth - kPadding * 2;

    Begin(out, nullptr);
    Quad(out, topLeft, topLeft + Vector2(kPanelWidth, height), {0, 0}, {1, 1},
         {0.05f, 0.05f, 0.08f, 0.75f});
    // The 60 fps line, then one bar per recent frame, newest on the right: the simulation's share
    // in green, the rest of the frame in amber.
    const float y60 = graphTop.y + kGraphHeight * (1 - 16.7f / kGraphScaleMs);
    Quad(out, {graphTop.x, y60}, {graphTop.x + graphWidth, y60 + 1}, {0, 0}, {1, 1},
         {1, 1, 1, 0.35f});
    // Divided by the history's capacity, not by `n`, so bars keep their width while the history
    // fills and the left part stays empty.
    const float barW = graphWidth / float(FrameStats::kRecentFrames);
    const float bottom = graphTop.y + kGraphHeight;
    for (int i = 0; i < n; ++i) {
        const FrameSample& s = m_stats.recent(i);
        const float x1 = graphTop.x + graphWidth - barW * float(i), x0 = x1 - barW;
        // Frames longer than the scale are cut off at the top: 50 ms is drawn as high as 33.3 ms,
        // and 16.7 ms takes about 30 of the 60 pixels.
        const float frameH = std::min(s.frameMs / kGraphScaleMs, 1.0f) * kGraphHeight;
        const float simH = std::min(s.simMs / kGraphScaleMs, 1.0f) * kGraphHeight;
        Quad(out, {x0, bottom - frameH}, {x1, bottom}, {0, 0}, {1, 1}, {1, 0.7f, 0.2f, 0.85f});
        // Drawn after the amber bar and from the same bottom edge, so it covers the lower part and
        // the amber left visible is the rest of the frame. Swapping the two would hide the green.
        Quad(out, {x0, bottom - simH}, {x1, bottom}, {0, 0}, {1, 1}, {0.3f, 0.9f, 0.4f, 0.95f});
    }
    End(out);

    Font* font = Font::Default().get();
    // Without a font the panel and graph still appear, as their command is already closed.
    if (!font) return;
    const GlyphAtlas& atlas = font->AtlasFor(kTextPx);
    Begin(out, atlas.texture);
    for (int l = 0; l < kLines; ++l) {
        float x = topLeft.x + kPadding;
        const float baseline = topLeft.y + kPadding + lineH * float(l) + font->Ascent(kTextPx);
        for (const char* c = lines[l]; *c; ++c) {
            // The cast through unsigned char keeps a byte above 127 from turning into a huge code
            // point where char is signed.
            const Glyph g = font->GetGlyph(uint32_t(static_cast<unsigned char>(*c)), kTextPx);
            // Glyphs without width, such as a space, add no quad but still move the pen forward.
            if (g.x1 > g.x0)
                Quad(out, {x + g.x0, baseline + g.y0}, {x + g.x1, baseline + g.y1}, {g.u0, g.v0},
                     {g.u1, g.v1}, {1, 1, 1, 1});
            x += g.advance;
        }
    }
    End(out);
}

}  // namespace tf::app
