/*
 * Turns logged events into queue rows and sends the rows by HTTP, one batch at a time. LogEvent
 * stamps, checks and pushes; Tick, called after each update, pumps the upload under way or starts
 * one when it is due. NextBatch notes the ids it put in the body, and FinishUpload removes those
 * on success or sets a growing delay on failure. Readiness checks run on their own threads with
 * copied inputs and meet the client again in a mutex-guarded map of callbacks. AnalyticsSystem
 * drives the client from a world's frames, pause and focus events and shutdown.
 */
#include "engine/kits/AnalyticsClient.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/AppEvents.h"

namespace tf {
namespace {

constexpr const char* kScreenEvent = "screen_view";
constexpr const char* kScreenParam = "screen_name";

// Uploads are small and must not hold a lockstep frame for long; a redirect is a failure (the
// body would have to be sent again to an address nobody configured).
HttpLimits UploadLimits() {
    HttpLimits l;
    l.connectTimeoutMs = 5000;
    l.totalTimeoutMs = 15000;
    l.maxBodyBytes = size_t(64) << 10;
    l.maxRedirects = 0;
    return l;
}

std::string DescribeFailure(const HttpRequest& r) {
    if (r.errorKind() != HttpError::None)
        return std::string(HttpErrorName(r.errorKind())) + ": " + r.error();
    return "status " + std::to_string(r.status());
}

std::string FormatSeconds(double s) {
    return std::to_string(long(std::lround(s))) + " s";
}

}  // namespace

const char* AnalyticsStatusName(AnalyticsStatus status) {
    switch (status) {
        case AnalyticsStatus::Available:
            return "Available";
        case AnalyticsStatus::NoEndpoint:
            return "NoEndpoint";
        case AnalyticsStatus::EndpointRefused:
            return "EndpointRefused";
        case AnalyticsStatus::NoQueue:
            return "NoQueue";
        case AnalyticsStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "?";
}

// The endpoint is judged once, here, and CanUpload only looks at the stored verdict. m_options is
// declared before m_http and so is built first, which matters because m_http takes its settings
// from it.
AnalyticsClient::AnalyticsClient(AnalyticsClientOptions options)
    : m_options(std::move(options)),
      m_http(
          HttpClientOptions{m_options.allowCleartextHttp, "triform", m_options.publicAddresses}) {
    if (!m_options.dataDir.empty()) {
        std::string why;
        m_queue = AnalyticsQueue::Open(m_options.dataDir, &why);
        if (!m_queue) {
            Log::Error("analytics: cannot use the event queue in ", m_options.dataDir, ": ", why,
                       "; events are kept in memory for this run");
            m_queueFellBack = true;
        }
    }
    if (!m_queue) m_queue = AnalyticsQueue::InMemory();
    // Can drop events at once, since a queue reopened from an earlier run may hold more than the
    // present limit.
    m_queue->SetMaxBytes(m_options.maxQueueBytes);
    if (m_options.endpoint.empty())
        m_endpointProblem = "no endpoint is set";
    else
        m_endpointProblem = WhyAddressRefused(m_options.endpoint, m_options.allowCleartextHttp);
    if (!m_endpointProblem.empty() && !m_options.endpoint.empty())
        Log::Warning("analytics: endpoint '", m_options.endpoint, "' refused: ", m_endpointProblem,
                     "; events stay in the queue");
}

AnalyticsClient::~AnalyticsClient() {
    // Check threads use this object, and destroying a std::thread that is still joinable ends the
    // program, so they are joined while the members are alive.
    WaitForChecks();
}

double AnalyticsClient::WallNow() const {
    if (m_options.wallClock) return m_options.wallClock();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool AnalyticsClient::LogEvent(const std::string& name, std::vector<AnalyticsParam> params) {
    AnalyticsEvent e{name, std::move(params), WallNow()};
    if (std::string why = WhyEventInvalid(e); !why.empty()) {
        Log::Warning("analytics: event '", name, "' refused: ", why);
        return false;
    }
    // The same stamp goes into the row and the JSON: the queue judges age by its own column
    // without parsing the text.
    return m_queue->Push(e.ts, EventToJson(e));
}

bool AnalyticsClient::SetCurrentScreen(const std::string& screenName) {
    return LogEvent(kScreenEvent, {{kScreenParam, screenName}});
}

void AnalyticsClient::SetConsent(std::function<bool()> given) {
    m_consent = std::move(given);
}

// --- readiness check -----------------------------------------------------------------------------

AnalyticsStatus AnalyticsClient::RunCheck(const CheckInputs& in) {
    if (in.endpoint.empty()) return AnalyticsStatus::NoEndpoint;
    if (!WhyAddressRefused(in.endpoint, in.allowCleartextHttp).empty())
        return AnalyticsStatus::EndpointRefused;
    if (!in.queueWanted) return AnalyticsStatus::Available;
    // A folder was given but the queue in use has no path, so opening it failed and events are
    // held in memory.
    if (in.queuePath.empty()) return AnalyticsStatus::NoQueue;
    // A connection of its own: the queue's belongs to the main thread.
    sqlite3* db = nullptr;
    // Without the create flag a missing file makes the check fail instead of being made anew.
    bool ok =
        sqlite3_open_v2(in.queuePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db, 2000);
        ok =
            sqlite3_exec(db, "SELECT count(*) FROM events", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return ok ? AnalyticsStatus::Available : AnalyticsStatus::NoQueue;
}

// The callback waits in m_pendingChecks under a fresh id and the thread carries just that id, so
// the callback is taken out and called where the completion runs.
void AnalyticsClient::CheckDependenciesAsync(std::function<void(AnalyticsStatus)> done) {
    const int id = ++m_nextCheckId;
    {
        std::lock_guard lock(m_pendingMutex);
        m_pendingChecks[id] = std::move(done);
    }
    CheckInputs in{m_options.endpoint, m_queue->path(), m_options.allowCleartextHttp,
                   !m_options.dataDir.empty()};
    // A weak pointer, so a completion still waiting in the owner's queue does not keep the token
    // alive; it expires when the client is destroyed.
    std::weak_ptr<int> alive = m_alive;
    auto post = m_options.post;
    m_checks.emplace_back([this, in = std::move(in), alive, post, id] {
        const AnalyticsStatus status = RunCheck(in);
        // Runs where the owner wants it; by then the client may be gone.
        auto complete = [this, alive, id, status] {
            if (!alive.expired()) CompleteCheck(id, status);
        };
        if (post)
            post(std::move(complete));
        else
            complete();
    });
}

void AnalyticsClient::CompleteCheck(int id, AnalyticsStatus status) {
    std::function<void(AnalyticsStatus)> done;
    {
        std::lock_guard lock(m_pendingMutex);
        auto it = m_pendingChecks.find(id);
        if (it == m_pendingChecks.end()) return;
        done = std::move(it->second);
        m_pendingChecks.erase(it);
    }
    // Called after the lock is released: a callback that starts another check would otherwise lock
    // m_pendingMutex twice on one thread.
    if (done) done(status);
}

void AnalyticsClient::WaitForChecks() {
    for (std::thread& t : m_checks)
        if (t.joinable()) t.join();
    m_checks.clear();
}

// --- uploads -------------------------------------------------------------------------------------

bool AnalyticsClient::CanUpload() const {
    return m_endpointProblem.empty() && m_consent && m_consent();
}

void AnalyticsClient::FlushSoon() {
    // Only sets a flag for Tick to consume, so several requests between two ticks lead to one
    // upload.
    m_flushSoon = true;
}

void AnalyticsClient::Tick(double now) {
    // The origin of the clock is unknown until the first call, so the first interval starts there:
    // a first tick at 500 with a 10 s interval makes the upload due at 510.
    if (!m_started) {
        m_started = true;
        m_nextAt = now + m_options.uploadIntervalSeconds;
    }
    // One upload runs at a time. This branch returns before m_flushSoon is cleared, so a flush
    // asked for meanwhile is acted on by the tick after the upload ends.
    if (m_request) {
        m_http.Pump();
        if (m_request->isDone()) FinishUpload(now);
        return;
    }
    if (now < m_nextAt && !m_flushSoon) return;
    m_flushSoon = false;
    // Comes before the consent check, so events expire even while uploads are not allowed. Age is
    // measured with the wall clock that stamped the events, not with `now`, whose origin may
    // differ.
    if (const int expired = m_queue->DropOlderThan(WallNow() - m_options.maxAgeSeconds))
        Log::Info("analytics: dropped ", expired, " events older than ",
                  FormatSeconds(m_options.maxAgeSeconds), " unsent");
    if (m_queue->count() == 0 || !CanUpload()) {
        m_nextAt = now + m_options.uploadIntervalSeconds;
        return;
    }
    StartUpload(now);
}

std::string AnalyticsClient::NextBatch() {
    const auto batch = m_queue->Oldest(m_options.maxBatchEvents, m_options.maxBatchBytes);
    std::string body = "{\"events\":[";
    // The ids are collected together with the body, so events logged during the upload are not
    // taken for delivered ones.
    m_inFlight.clear();
    for (size_t i = 0; i < batch.size(); ++i) {
        if (i) body += ',';
        body += batch[i].json;
        m_inFlight.push_back(batch[i].id);
    }
    return body + "]}";
}

void AnalyticsClient::StartUpload(double now) {
    m_request = m_http.Post(m_options.endpoint, NextBatch(), "application/json", UploadLimits());
    if (m_options.waitForUploads)
        while (!m_request->isDone()) m_http.Wait(50);
    if (m_request->isDone()) FinishUpload(now);
}

void AnalyticsClient::FinishUpload(double now) {
    const std::shared_ptr<HttpRequest> r = std::move(m_request);
    m_request.reset();
    const size_t n = m_inFlight.size();
    if (r->ok()) {
        // With 250 small events queued, the default limits send 100, 100 and 50 in turn, and the
        // normal interval starts again after the last batch.
        m_queue->Remove(m_inFlight);
        m_inFlight.clear();
        m_failures = 0;
        Log::Info("analytics: delivered ", n, " events");
        // A queue longer than one batch goes on at once.
        m_nextAt = m_queue->count() > 0 ? now : now + m_options.uploadIntervalSeconds;
        return;
    }
    // Only the ids are forgotten; the rows stay queued, and the next batch reads them again as the
    // oldest.
    m_inFlight.clear();
    ++m_failures;
    // With the defaults the first failure waits 2 * 2^0 = 2 s, the second 4 s and the sixth 64 s;
    // the seventh would give 128 s and is cut to 64 s.
    const double delay = std::min(m_options.maxRetrySeconds,
                                  m_options.firstRetrySeconds * std::pow(2.0, m_failures - 1));
    m_nextAt = now + delay;
    Log::Info("analytics: ", n, " events not delivered (", DescribeFailure(*r), "); next try in ",
              FormatSeconds(delay));
}

void AnalyticsClient::FlushBeforeQuit(int maxMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(maxMs);
    // An upload already under way is waited for below instead of sending its events a second time.
    if (!m_request && m_queue->count() > 0 && CanUpload()) {
        HttpLimits limits = UploadLimits();
        limits.connectTimeoutMs = std::min<long>(limits.connectTimeoutMs, maxMs);
        limits.totalTimeoutMs = maxMs;
        m_request = m_http.Post(m_options.endpoint, NextBatch(), "application/json", limits);
    }
    while (m_request && !m_request->isDone() && Clock::now() < deadline) m_http.Wait(50);
    // An upload that misses the deadline leaves its events in the queue, so a queue on disk offers
    // them again in the next run.
    if (m_request && m_request->isDone()) FinishUpload(0);
}

// --- the world's client --------------------------------------------------------------------------

AnalyticsSystem& AnalyticsSystem::Install(World& world, AnalyticsClientOptions options) {
    if (!options.post)
        options.post = [&world](std::function<void()> work) { world.Post(std::move(work)); };
    options.waitForUploads = options.waitForUploads || world.lockstep();
    return world.AddSystem<AnalyticsSystem>(std::move(options));
}

AnalyticsClient* AnalyticsSystem::Find() {
    if (!World::HasCurrent()) return nullptr;
    auto* s = World::Current().GetSystem<AnalyticsSystem>();
    return s ? &s->client() : nullptr;
}

AnalyticsSystem::AnalyticsSystem(AnalyticsClientOptions options) : m_client(std::move(options)) {
    m_pauseSub =
        AppEvents::onPauseRequested.Subscribe([this](PauseReason) { m_client.FlushSoon(); });
    m_focusSub = AppEvents::onFocusChanged.Subscribe([this](bool focused) {
        if (!focused) m_client.FlushSoon();
    });
}

AnalyticsSystem::~AnalyticsSystem() {
    // The handlers capture this object, so they are removed before the rest is torn down. The last
    // upload comes at the end and can hold up shutdown for about 2 s.
    AppEvents::onPauseRequested.Unsubscribe(m_pauseSub);
    AppEvents::onFocusChanged.Unsubscribe(m_focusSub);
    m_client.WaitForChecks();
    m_client.FlushBeforeQuit(kQuitFlushMs);
}

void AnalyticsSystem::OnInput(World&) {
    // A check is local and short (the queue, the endpoint): its result is in the queue before it
    // is drained, whatever the machine, so every run (and a replay of it) logs it at one frame.
    m_client.WaitForChecks();
}

void AnalyticsSystem::OnAfterUpdate(World& world, float) {
    double now;
    if (world.lockstep()) {
        // World time lets the upload schedule follow frames instead of machine speed; the steady
        // clock below never goes back, as Tick requires.
        now = world.unscaledTime();
    } else {
        using namespace std::chrono;
        now = duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    m_client.Tick(now);
}

}  // namespace tf
