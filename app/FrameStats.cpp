/*
 * Measures the step and the rendering of frames and sums a run up in one JSON line. The caller
 * brackets a world step with BeginFrame and EndFrame; EndFrame feeds two histograms, the running
 * totals and a ring of recent frames. Load times come from two scene manager events: a request
 * starts the clock, and the EndFrame of the new scene's first frame stops it. An instance must
 * therefore exist before the first scene is requested, or that load is missing from the line.
 */
#include "app/FrameStats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"

namespace tf::app {
namespace {

constexpr int kFineBins = 10000;                    // 1 µs each, 0 .. 10 ms
constexpr int kCoarseBins = 9900;                   // 100 µs each, 10 ms .. 1 s
constexpr int kBins = kFineBins + kCoarseBins + 1;  // and one for everything longer

// Rounds down into a bin: 0.0375 ms goes to bin 37, 16.75 ms to 10000 + 67. Zero, negative numbers
// and nan go to bin 0, as the negated test is true for nan. The min calls keep a value just under
// an edge from being rounded into the next range.
int BinOf(double ms) {
    if (!(ms > 0)) return 0;
    if (ms < 10) return std::min(kFineBins - 1, int(ms * 1000));
    if (ms < 1000) return kFineBins + std::min(kCoarseBins - 1, int((ms - 10) * 10));
    return kBins - 1;
}

// Gives the top of a bin: 37 gives 0.038 ms, 10067 gives 16.8 ms. The last bin has no top, so it
// answers with 1000, where it begins.
double UpperEdge(int bin) {
    if (bin < kFineBins) return double(bin + 1) / 1000;
    if (bin < kFineBins + kCoarseBins) return 10 + double(bin - kFineBins + 1) / 10;
    return 1000;
}

// Scene names are identifiers in practice; quotes, backslashes and control characters are
// escaped all the same, so the line stays valid JSON.
void AppendJsonString(std::string& out, const std::string& s) {
    out += '"';
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendNumber(std::string& out, double v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    out += buf;
}

void AppendTimes(std::string& out, const char* key, const TimeHistogram& h) {
    out += '"';
    out += key;
    out += "\":{\"mean\":";
    AppendNumber(out, h.mean(), 3);
    out += ",\"p50\":";
    AppendNumber(out, h.Percentile(0.5), 3);
    out += ",\"p99\":";
    AppendNumber(out, h.Percentile(0.99), 3);
    out += ",\"max\":";
    AppendNumber(out, h.max(), 3);
    out += '}';
}

}  // namespace

TimeHistogram::TimeHistogram() : m_bins(kBins, 0) {}

void TimeHistogram::Add(double ms) {
    // Written as a negation so that nan becomes 0 too; a single nan in m_sum would spoil the mean
    // for the rest of the run.
    if (!(ms >= 0)) ms = 0;
    ++m_bins[size_t(BinOf(ms))];
    ++m_count;
    m_sum += ms;
    m_max = std::max(m_max, ms);
}

// Walks the bins from the shortest time up until enough samples are seen: 198 for 200 samples and
// q = 0.99. The result is a bin's upper edge, hence the cap at m_max: a lone sample of 16.75 ms
// gives 16.75, not 16.8.
double TimeHistogram::Percentile(double q) const {
    if (m_count == 0) return 0;
    // The smallest bin that holds at least ceil(q * count) samples at or below it.
    const long need = std::max(1L, long(q * double(m_count) + 0.999999));
    long seen = 0;
    for (int b = 0; b < kBins; ++b) {
        seen += m_bins[size_t(b)];
        if (seen >= need) return std::min(UpperEdge(b), m_max);
    }
    return m_max;
}

FrameStats::FrameStats() {
    // Both handlers hold this, so the object must stay at one address until the destructor
    // unsubscribes.
    m_requestSub = SceneManager::loadRequested.Subscribe(
        [this](std::string name) { OnLoadRequested(std::move(name)); });
    m_loadedSub = SceneManager::sceneLoaded.Subscribe(
        [this](Scene scene, LoadSceneMode mode) { OnSceneLoaded(std::move(scene), mode); });
}

FrameStats::~FrameStats() {
    SceneManager::loadRequested.Unsubscribe(m_requestSub);
    SceneManager::sceneLoaded.Unsubscribe(m_loadedSub);
}

void FrameStats::BeginFrame() {
    const Clock::time_point now = Clock::now();
    // Replaces the last sample's time, so far only its step, with the span from start to start,
    // which includes what ran between the frames.
    if (m_started && m_recentCount > 0) {
        m_recent[size_t(m_recentHead)].frameMs =
            std::chrono::duration<float, std::milli>(now - m_frameStart).count();
    }
    m_frameStart = now;
    m_started = true;
    m_inFrame = true;
}

void FrameStats::EndFrame(World& world) {
    const Clock::time_point now = Clock::now();
    const double stepMs = std::chrono::duration<double, std::milli>(now - m_frameStart).count();
    double renderMs = 0;
    int drawCalls = 0;
    if (const RenderSystem* r = world.GetSystem<RenderSystem>()) {
        // Headless runs render too (the null renderer); a frame that rendered nothing adds 0.
        if (r->stats().frame >= 0) {
            renderMs = r->stats().cpuMilliseconds;
            drawCalls = r->stats().drawCalls;
        }
    }
    // Rendering happens within the step, so its time is taken out. The two times are measured
    // separately, and the clamp keeps a small mismatch from going below 0.
    const double simMs = std::max(0.0, stepMs - renderMs);
    m_sim.Add(simMs);
    m_render.Add(renderMs);
    m_drawCallSum += drawCalls;
    m_drawCallMax = std::max(m_drawCallMax, drawCalls);
    m_physicsSteps += world.fixedStepsThisFrame();
    m_physicsStepsMax = std::max(m_physicsStepsMax, world.fixedStepsThisFrame());

    m_recentHead = (m_recentHead + 1) % kRecentFrames;
    m_recentCount = std::min(m_recentCount + 1, kRecentFrames);
    FrameSample& s = m_recent[size_t(m_recentHead)];
    s.frameMs = float(stepMs);  // until the next frame starts
    s.simMs = float(simMs);
    s.renderMs = float(renderMs);
    s.drawCalls = drawCalls;
    s.objects = int(world.objects().size());

    m_inFrame = false;
    // A scene activated during frame 10 has framesLeft 1: the EndFrame of frame 10 lowers it to 0
    // and the one of frame 11 records the time. Activated between frames, it starts at 0 and is
    // recorded at the next EndFrame.
    if (!m_activated.name.empty() && m_activated.framesLeft-- == 0) {
        // Only the first load of a scene name is kept, so a reload adds no second key to load_ms.
        const bool seen = std::any_of(m_loads.begin(), m_loads.end(),
                                      [&](const auto& l) { return l.first == m_activated.name; });
        if (!seen)
            m_loads.emplace_back(
                m_activated.name,
                std::chrono::duration<double, std::milli>(now - m_activated.requestedAt).count());
        m_activated.name.clear();
    }
}

// n counts back from the newest sample, which is 0. The remainder of a negative number is negative
// in C++, so the size is added before the second one: head 1 and n = 3 give the second place from
// the end.
const FrameSample& FrameStats::recent(int n) const {
    const int i = ((m_recentHead - n) % kRecentFrames + kRecentFrames) % kRecentFrames;
    return m_recent[size_t(i)];
}

void FrameStats::OnLoadRequested(std::string name) {
    // A later request replaces an earlier one not yet carried out, as the scene manager does.
    m_request.name = std::move(name);
    m_request.requestedAt = Clock::now();
}

void FrameStats::OnSceneLoaded(Scene scene, LoadSceneMode) {
    if (m_request.name.empty() || scene.name != m_request.name) return;
    // Activated inside a frame (at its end): the scene's first frame is the next one. Activated
    // between frames (the first scene of a run): the next frame is its first.
    m_activated = m_request;
    m_activated.framesLeft = m_inFrame ? 1 : 0;
    m_request.name.clear();
}

std::string FrameStats::FormatLine() const {
    std::string out = "STATS {\"frames\":" + std::to_string(frames()) + ",";
    AppendTimes(out, "sim_ms", m_sim);
    out += ',';
    AppendTimes(out, "render_ms", m_render);
    out += ",\"draw_calls\":{\"mean\":";
    AppendNumber(out, drawCallsMean(), 2);
    out += ",\"max\":" + std::to_string(m_drawCallMax) + "},\"physics_steps\":{\"total\":";
    out += std::to_string(m_physicsSteps) + ",\"max_per_frame\":";
    out += std::to_string(m_physicsStepsMax) + "},\"peak_rss_mb\":";
    AppendNumber(out, PeakRssMb(), 1);
    out += ",\"load_ms\":{";
    for (size_t i = 0; i < m_loads.size(); ++i) {
        if (i) out += ',';
        AppendJsonString(out, m_loads[i].first);
        out += ':';
        AppendNumber(out, m_loads[i].second, 1);
    }
    out += "}}";
    return out;
}

// The peak is that of the whole process since its start, not of the measured frames alone. Answers
// 0 when the call fails.
double FrameStats::PeakRssMb() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    return double(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace tf::app
