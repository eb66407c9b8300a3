// The window's frame statistics overlay, switched on and off with F3: frames per second, a graph
// of the last seconds' frame times, simulation and render milliseconds, draw calls and objects.
// Drawn over the game's UI from a FrameStats; with the null renderer only its flag changes.
#pragma once

#include "engine/render/RenderBackend.h"

namespace tf {
class RenderSystem;
}

namespace tf::app {

class FrameStats;

class StatsOverlay {
public:
    // SDL's key code of F3.
    static constexpr int kToggleKey = (1 << 30) | 60;

    StatsOverlay(const FrameStats& stats, RenderSystem& render);
    ~StatsOverlay();
    StatsOverlay(const StatsOverlay&) = delete;
    StatsOverlay& operator=(const StatsOverlay&) = delete;

    bool visible() const { return m_visible; }
    void Toggle() { m_visible = !m_visible; }
    // A key going down: true when it was the overlay's (F3), which then toggles.
    bool OnKeyDown(int keyCode);
    // The overlay's geometry, in screen pixels; nothing while hidden.
    void Build(OverlayList& out) const;

private:
    const FrameStats& m_stats;
    RenderSystem& m_render;
    int m_providerId = 0;
    bool m_visible = false;
};

}  // namespace tf::app
