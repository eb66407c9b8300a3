// HTTP GET and POST on the libcurl multi interface, driven from the main loop: no threads,
// completions become visible at a fixed place in the frame (HttpSystem runs at the input step; in a
// lockstep world, at the first frame after the request started). A timed routine waits for a
// request with `co_await WaitForHttp(request)`. Every request is bounded: connect and total
// timeouts, a minimum transfer speed, a body cap checked as the bytes arrive, at most a few
// redirects and only to http/https, TLS verification of peer and host. Cleartext http goes only to
// loopback hosts unless the client allows it. A redirect from a public host may only lead to
// another public address: the address is checked as the socket is opened, so a name that resolves
// into the local network is refused too.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace tf {

struct HttpLimits {
    static constexpr size_t kConfigFileBytes = size_t(256) << 10;
    static constexpr size_t kPictureBytes = size_t(2) << 20;

    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;  // over the whole request, redirects included
    long lowSpeedBytesPerSecond = 100;
    long lowSpeedSeconds = 5;  // abort when slower than the above for this long
    size_t maxBodyBytes = kConfigFileBytes;
    int maxRedirects = 3;

    static HttpLimits ConfigFile() { return HttpLimits{}; }
    static HttpLimits Picture() {
        HttpLimits l;
        l.maxBodyBytes = kPictureBytes;
        return l;
    }
};

enum class HttpError {
    None,
    Refused,      // address not allowed (scheme, cleartext to a remote host, malformed)
    BadRedirect,  // redirect to an address that is not allowed
    TooManyRedirects,
    Timeout,   // connect or total time out
    TooSlow,   // below the minimum speed for too long
    TooLarge,  // body over the cap
    Connect,   // could not resolve or connect
    Tls,       // certificate or handshake failure
    Cancelled,
    Other,
};

const char* HttpErrorName(HttpError e);

class HttpRequest {
public:
    const std::string& url() const { return m_url; }
    // The address of the last response (after redirects).
    const std::string& finalUrl() const { return m_finalUrl; }
    bool isDone() const { return m_done; }
    // Done, no transport error and a 2xx status.
    bool ok() const { return m_done && m_error == HttpError::None && m_status / 100 == 2; }
    // The response's status code; 0 when no response arrived.
    long status() const { return m_status; }
    // The response body (empty after a transport error).
    const std::string& body() const { return m_body; }
    HttpError errorKind() const { return m_error; }
    // Why the request failed; empty when a response arrived (check status()).
    const std::string& error() const { return m_errorText; }
    int redirects() const { return m_redirects; }
    // Milliseconds from the start to the end of the request, redirects included (0 for a
    // request refused before it started).
    long elapsedMs() const { return m_elapsedMs; }
    // The most body bytes held at any moment while the request ran (across redirects).
    size_t peakBodyBytes() const { return m_peakBodyBytes; }

private:
    friend class HttpClient;
    std::string m_url, m_finalUrl, m_body, m_errorText;
    long m_status = 0;
    HttpError m_error = HttpError::None;
    int m_redirects = 0;
    long m_elapsedMs = 0;
    size_t m_peakBodyBytes = 0;
    bool m_done = false;
};

struct HttpClientOptions {
    bool allowCleartextHttp = false;  // http to hosts other than loopback
    std::string userAgent = "triform";
    // Numeric addresses taken as public hosts by the redirect rule, so that a server on loopback
    // can stand for a public one (tests cannot reach a public host).
    std::vector<std::string> publicAddresses;
};

class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();  // unfinished requests end as Cancelled
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET; a refused address gives a request that is already done.
    std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpLimits& limits = {});
    // Starts a POST of `body` as `contentType`. A redirect is followed with the same body only
    // when the limits allow redirects; senders of data give maxRedirects 0.
    std::shared_ptr<HttpRequest> Post(const std::string& url, std::string body,
                                      const std::string& contentType,
                                      const HttpLimits& limits = {});
    // Moves every transfer on without blocking and completes the finished ones.
    void Pump();
    // Waits up to `maxMs` for network activity, then pumps (headless loops, tools).
    void Wait(int maxMs);
    size_t activeCount() const;

    // A request that has already failed (no service, refused before it started).
    static std::shared_ptr<HttpRequest> FailedRequest(const std::string& url, HttpError kind,
                                                      std::string text);

    void SetAllowCleartextHttp(bool allow);
    bool allowCleartextHttp() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Why the client would refuse to start a request to `url` (scheme, cleartext to a remote host,
// malformed); empty when it would start it.
std::string WhyAddressRefused(const std::string& url, bool allowCleartextHttp);

// True for "localhost", 127.0.0.0/8 and ::1 (with or without brackets).
bool IsLoopbackHost(const std::string& host);

// What a numeric address reaches. A redirect from a public host may lead only to Public.
enum class AddressScope {
    Public,
    Loopback,     // 127.0.0.0/8, ::1
    Private,      // 10/8, 172.16/12, 192.168/16, fc00::/7, fec0::/10
    LinkLocal,    // 169.254/16, fe80::/10
    Unspecified,  // 0.0.0.0/8, :: (connecting there reaches this machine)
    NotNumeric,   // a host name, or not an address at all
};
const char* AddressScopeName(AddressScope scope);
// Classifies an IPv4 or IPv6 address in text form (IPv6 with or without brackets); an IPv4
// address mapped into IPv6 (::ffff:10.0.0.1) counts as the IPv4 address it carries.
AddressScope ClassifyAddress(const std::string& numericHost);

// The world's HTTP service: pumps its client at the input step of every frame.
class HttpSystem : public WorldSystem {
public:
    explicit HttpSystem(HttpClientOptions options = {}) : m_client(std::move(options)) {}
    HttpClient& client() { return m_client; }
    // In lockstep (fixed-step runs) a transfer's end must not depend on the machine's speed:
    // each frame first lets every open transfer finish (each is bounded by its limits). A replay
    // ends transfers at the frames its recording noted instead (SetCompletionFrames).
    void OnInput(World& world) override;

    // Told the frame and how many transfers ended in it, whenever some did (for recordings).
    std::function<void(long frame, int count)> onCompleted;
    // Played back: (frame, count) in frame order; transfers end only at those frames, each
    // waited for there, however fast the network is here.
    void SetCompletionFrames(std::deque<std::pair<long, int>> frames) {
        m_completionFrames = std::move(frames);
    }

    // GET through the current world's HTTP service; a done, failed request when there is none.
    static std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpLimits& limits = {});

private:
    HttpClient m_client;
    std::optional<std::deque<std::pair<long, int>>> m_completionFrames;
};

// For timed routines: `co_await WaitForHttp(request);`
inline WaitUntil WaitForHttp(std::shared_ptr<HttpRequest> request) {
    return WaitUntil{[request] { return !request || request->isDone(); }};
}

}  // namespace tf
