// Frame statistics of a run: how long the simulation and the rendering of each frame took, the
// draw calls, the peak resident memory and how long each scene took from its load request to its
// first frame. Every run loop measures its frames with it; `--stats` prints the STATS line at
// exit, the window's F3 overlay draws its recent frames, and the level benchmark reads the same
// figures.
//
//   FrameStats stats;
//   stats.BeginFrame();
//   world.Step(dt);
//   stats.EndFrame(world);
//
// Nothing here allocates per frame: timings go into fixed histograms and a ring of recent frames.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/StaticEvent.h"

namespace tf {
class World;
struct Scene;
enum class LoadSceneMode;
}  // namespace tf

namespace tf::app {

// Milliseconds in fixed bins: 1 µs wide below 10 ms, 100 µs wide up to 1 s, one bin above.
// Percentiles read the upper edge of their bin; mean and max are exact.
class TimeHistogram {
public:
    TimeHistogram();
    void Add(double ms);
    long count() const { return m_count; }
    double mean() const { return m_count ? m_sum / double(m_count) : 0; }
    double max() const { return m_max; }
    // The value below which a fraction `q` (0..1) of the samples lie; 0 without samples.
    double Percentile(double q) const;

private:
    std::vector<uint32_t> m_bins;
    long m_count = 0;
    double m_sum = 0, m_max = 0;
};

// One frame as the overlay shows it.
struct FrameSample {
    float frameMs = 0;   // from this frame's start to the next one's (window: swap and wait too)
    float simMs = 0;     // World::Step without the rendering in it
    float renderMs = 0;  // building and submitting the frame
    int drawCalls = 0;
    int objects = 0;
};

class FrameStats {
public:
    static constexpr int kRecentFrames = 300;  // five seconds at 60 fps

    FrameStats();
    ~FrameStats();
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    // Around every World::Step of the run.
    void BeginFrame();
    void EndFrame(World& world);

    long frames() const { return m_sim.count(); }
    const TimeHistogram& sim() const { return m_sim; }
    const TimeHistogram& render() const { return m_render; }
    double drawCallsMean() const { return frames() ? double(m_drawCallSum) / double(frames()) : 0; }
    int drawCallsMax() const { return m_drawCallMax; }
    // Physics steps of the frames measured, in all and the most in one frame.
    long long physicsSteps() const { return m_physicsSteps; }
    int physicsStepsMax() const { return m_physicsStepsMax; }
    // Scene name and milliseconds from its load request to its first frame, first load of each
    // scene only, in the order they were loaded.
    const std::vector<std::pair<std::string, double>>& loads() const { return m_loads; }
    // The n-th most recent frame (0: the last one); n < recentCount().
    const FrameSample& recent(int n) const;
    int recentCount() const { return m_recentCount; }

    // STATS {"frames":N,"sim_ms":{...},"render_ms":{...},"draw_calls":{...},
    // "physics_steps":{"total":N,"max_per_frame":N},"peak_rss_mb":..,"load_ms":{...}}
    std::string FormatLine() const;
    // The process's peak resident set so far, in MiB.
    static double PeakRssMb();

private:
    using Clock = std::chrono::steady_clock;
    void OnLoadRequested(std::string name);
    void OnSceneLoaded(Scene scene, LoadSceneMode mode);

    TimeHistogram m_sim, m_render;
    long long m_drawCallSum = 0;
    int m_drawCallMax = 0;
    long long m_physicsSteps = 0;
    int m_physicsStepsMax = 0;
    std::array<FrameSample, kRecentFrames> m_recent{};
    int m_recentHead = 0, m_recentCount = 0;
    Clock::time_point m_frameStart{};
    bool m_inFrame = false, m_started = false;

    // The load asked for last, and the one activated and waiting for its first frame to end
    // (`framesLeft` more frames: 1 when activated at the end of a frame, 0 between frames).
    struct Load {
        std::string name;
        Clock::time_point requestedAt{};
        int framesLeft = 0;
    };
    Load m_request, m_activated;
    std::vector<std::pair<std::string, double>> m_loads;
    SubscriptionId m_requestSub = 0, m_loadedSub = 0;
};

}  // namespace tf::app
