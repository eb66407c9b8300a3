// The analytics client: takes events from the game, checks them, keeps them in a queue on disk
// and delivers them in batches to the collecting service, over HTTPS POST:
//   {"events":[{"name":"level_start","params":{"level_name":"Level1"},"ts":1766543210.5}, ...]}
// An upload is tried every 10 s of real time and when the application pauses or quits; a failed
// one is tried again after 2, 4, 8 ... up to 64 s; events leave the queue only after a 2xx
// answer. Nothing is sent until the owner says consent is given; events older than 30 days are
// dropped unsent. The readiness check (queue usable, endpoint set and allowed) runs on its own
// thread and reports through the poster the owner gives (the main-thread queue).
// Game-agnostic: it knows neither the game's events nor where consent is kept.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/kits/AnalyticsEvent.h"
#include "engine/kits/AnalyticsQueue.h"
#include "engine/platform/Http.h"

namespace tf {

// The result of the readiness check; 0 is available.
enum class AnalyticsStatus {
    Available = 0,
    NoEndpoint,       // the endpoint setting is empty
    EndpointRefused,  // not https (cleartext only to loopback or when allowed), or malformed
    NoQueue,          // the queue in the data folder cannot be used (events kept in memory)
    UnavailableOther,
};
const char* AnalyticsStatusName(AnalyticsStatus status);

struct AnalyticsClientOptions {
    std::string endpoint;
    std::string dataDir;  // where the queue lives; empty: in memory
    bool allowCleartextHttp = false;
    size_t maxQueueBytes = AnalyticsQueue::kDefaultMaxBytes;
    double uploadIntervalSeconds = 10;
    double firstRetrySeconds = 2;
    double maxRetrySeconds = 64;
    double maxAgeSeconds = 30 * 24 * 3600.0;
    size_t maxBatchEvents = 100;
    size_t maxBatchBytes = size_t(256) << 10;
    // Seconds since the epoch, for the events' `ts` and their age; the system clock when empty.
    std::function<double()> wallClock;
    // Delivers a completion on the owner's thread; runs it where it completes when empty.
    std::function<void(std::function<void()>)> post;
    // Lockstep runs: an upload is waited for in the tick that starts it, so its outcome is
    // known at a fixed frame.
    bool waitForUploads = false;
    // Numeric addresses the HTTP client takes as public (tests standing in for a public host).
    std::vector<std::string> publicAddresses;
};

class AnalyticsClient {
public:
    explicit AnalyticsClient(AnalyticsClientOptions options);
    ~AnalyticsClient();  // joins running checks; unfinished uploads are cancelled
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    // Checks and queues an event stamped with the wall clock. A refused event is logged with
    // its reason and not kept; false then, or when it could not be stored.
    bool LogEvent(const std::string& name, std::vector<AnalyticsParam> params = {});
    // Tells the service which screen is showing ("screen_view" with "screen_name").
    bool SetCurrentScreen(const std::string& screenName);
    // Whether the player has agreed that events may leave the device; asked before each upload.
    // Until set, nothing is sent.
    void SetConsent(std::function<bool()> given);

    // Starts the readiness check; `done` gets its result through the poster.
    void CheckDependenciesAsync(std::function<void(AnalyticsStatus)> done);
    // Waits for running checks to finish (their results are posted by then).
    void WaitForChecks();

    // Moves uploads on; `now` is real time in seconds (any origin, never going back).
    void Tick(double now);
    // Asks for an upload at the next tick, whatever the interval or the retry delay.
    void FlushSoon();
    // A last upload, waited for up to `maxMs` (quit).
    void FlushBeforeQuit(int maxMs);

    const AnalyticsQueue& queue() const { return *m_queue; }
    AnalyticsQueue& queue() { return *m_queue; }
    const AnalyticsClientOptions& options() const { return m_options; }
    bool uploading() const { return m_request != nullptr; }
    int consecutiveFailures() const { return m_failures; }
    // When the next upload is due, in the clock of Tick; meaningful after the first tick.
    double nextUploadAt() const { return m_nextAt; }
    HttpClient& http() { return m_http; }

private:
    struct CheckInputs {
        std::string endpoint, queuePath;
        bool allowCleartextHttp = false, queueWanted = false;
    };
    static AnalyticsStatus RunCheck(const CheckInputs& in);
    void CompleteCheck(int id, AnalyticsStatus status);
    double WallNow() const;
    // The body of the oldest events; their ids become the ones in flight.
    std::string NextBatch();
    void StartUpload(double now);
    void FinishUpload(double now);
    bool CanUpload() const;

    AnalyticsClientOptions m_options;
    std::unique_ptr<AnalyticsQueue> m_queue;
    bool m_queueFellBack = false;  // the folder's queue could not be used
    std::string m_endpointProblem;
    HttpClient m_http;
    std::function<bool()> m_consent;

    std::shared_ptr<HttpRequest> m_request;
    std::vector<int64_t> m_inFlight;
    bool m_started = false;
    bool m_flushSoon = false;
    double m_nextAt = 0;
    int m_failures = 0;

    std::shared_ptr<int> m_alive = std::make_shared<int>(0);  // posted completions check it
    std::vector<std::thread> m_checks;
    // Without a poster, checks complete on their own threads, several at once.
    std::mutex m_pendingMutex;
    std::unordered_map<int, std::function<void(AnalyticsStatus)>> m_pendingChecks;
    int m_nextCheckId = 0;
};

// The world's analytics client, ticked after Update with the world's real time in lockstep
// runs (frames times the fixed step) and the steady clock otherwise; uploads when the
// application is asked to pause or loses focus, and once more as the world shuts down.
class AnalyticsSystem : public WorldSystem {
public:
    // Adds the system; completions of the readiness check go to the world's main-thread queue.
    static AnalyticsSystem& Install(World& world, AnalyticsClientOptions options);
    // The current world's client; null when it has none.
    static AnalyticsClient* Find();

    explicit AnalyticsSystem(AnalyticsClientOptions options);
    ~AnalyticsSystem() override;
    AnalyticsClient& client() { return m_client; }

    void OnInput(World& world) override;
    void OnAfterUpdate(World& world, float dt) override;

    static constexpr int kQuitFlushMs = 2000;

private:
    AnalyticsClient m_client;
    uint64_t m_pauseSub = 0, m_focusSub = 0;
};

}  // namespace tf
