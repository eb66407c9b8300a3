#include "engine/platform/Http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"

namespace tf {

const char* HttpErrorName(HttpError e) {
    switch (e) {
        case HttpError::None:
            return "none";
        case HttpError::Refused:
            return "refused";
        case HttpError::BadRedirect:
            return "bad redirect";
        case HttpError::TooManyRedirects:
            return "too many redirects";
        case HttpError::Timeout:
            return "timeout";
        case HttpError::TooSlow:
            return "too slow";
        case HttpError::TooLarge:
            return "too large";
        case HttpError::Connect:
            return "connect";
        case HttpError::Tls:
            return "tls";
        case HttpError::Cancelled:
            return "cancelled";
        case HttpError::Other:
            return "other";
    }
    return "?";
}

bool IsLoopbackHost(const std::string& hostIn) {
    std::string host = hostIn;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (host == "localhost" || host == "::1") return true;
    // 127.x.y.z, all four parts decimal and at most 255.
    if (host.compare(0, 4, "127.") != 0) return false;
    int parts = 0, value = -1;
    for (size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            if (value < 0 || value > 255) return false;
            ++parts;
            value = -1;
        } else if (host[i] >= '0' && host[i] <= '9') {
            value = (value < 0 ? 0 : value * 10) + (host[i] - '0');
            if (value > 255) return false;
        } else {
            return false;
        }
    }
    return parts == 4;
}

const char* AddressScopeName(AddressScope scope) {
    switch (scope) {
        case AddressScope::Public:
            return "public";
        case AddressScope::Loopback:
            return "loopback";
        case AddressScope::Private:
            return "private";
        case AddressScope::LinkLocal:
            return "link-local";
        case AddressScope::Unspecified:
            return "unspecified";
        case AddressScope::NotNumeric:
            return "not numeric";
    }
    return "?";
}

namespace {

AddressScope ClassifyV4(const unsigned char* a) {
    if (a[0] == 0) return AddressScope::Unspecified;
    if (a[0] == 127) return AddressScope::Loopback;
    if (a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168))
        return AddressScope::Private;
    if (a[0] == 169 && a[1] == 254) return AddressScope::LinkLocal;
    return AddressScope::Public;
}

AddressScope ClassifyV6(const unsigned char* a) {
    static const unsigned char kMappedV4[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(a, kMappedV4, sizeof kMappedV4) == 0) return ClassifyV4(a + 12);
    if (std::all_of(a, a + 15, [](unsigned char b) { return b == 0; })) {
        if (a[15] == 0) return AddressScope::Unspecified;
        if (a[15] == 1) return AddressScope::Loopback;
    }
    if ((a[0] & 0xFE) == 0xFC) return AddressScope::Private;                    // unique local
    if (a[0] == 0xFE && (a[1] & 0xC0) == 0x80) return AddressScope::LinkLocal;  // fe80::/10
    if (a[0] == 0xFE && (a[1] & 0xC0) == 0xC0) return AddressScope::Private;    // old site-local
    return AddressScope::Public;
}

// The address without brackets and zone ("[fe80::1%eth0]" -> "fe80::1").
std::string BareAddress(std::string host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (size_t zone = host.find('%'); zone != std::string::npos) host.resize(zone);
    return host;
}

// The canonical text of a numeric address ("::FFFF:10.0.0.1" -> "::ffff:10.0.0.1"); empty when
// it is not one.
std::string CanonicalAddress(const std::string& host) {
    const std::string bare = BareAddress(host);
    unsigned char bytes[16];
    char text[INET6_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET, bare.c_str(), bytes) == 1)
        return inet_ntop(AF_INET, bytes, text, sizeof text) ? text : "";
    if (inet_pton(AF_INET6, bare.c_str(), bytes) == 1)
        return inet_ntop(AF_INET6, bytes, text, sizeof text) ? text : "";
    return {};
}

}  // namespace

AddressScope ClassifyAddress(const std::string& numericHost) {
    const std::string bare = BareAddress(numericHost);
    unsigned char bytes[16];
    if (inet_pton(AF_INET, bare.c_str(), bytes) == 1) return ClassifyV4(bytes);
    if (inet_pton(AF_INET6, bare.c_str(), bytes) == 1) return ClassifyV6(bytes);
    return AddressScope::NotNumeric;
}

namespace {

using Clock = std::chrono::steady_clock;

std::once_flag g_curlInit;

// Numeric addresses the client takes as public besides those that are (canonical text).
using DeclaredPublic = std::vector<std::string>;

bool IsPublic(const std::string& numericHost, const DeclaredPublic& declared) {
    if (ClassifyAddress(numericHost) == AddressScope::Public) return true;
    const std::string canonical = CanonicalAddress(numericHost);
    return !canonical.empty() &&
           std::find(declared.begin(), declared.end(), canonical) != declared.end();
}

struct Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<HttpRequest> request;
    HttpLimits limits;
    const DeclaredPublic* declaredPublic = nullptr;
    std::string host;      // of the current address, as written
    bool proxied = false;  // a proxy is set for this address: it resolves the name, not we
    // The current address was reached by a redirect from a public host: it may connect to
    // public addresses only. `refused` is the address the socket callback turned down.
    bool publicOnly = false;
    std::string refused;
    AddressScope refusedScope = AddressScope::Public;
    bool capHit = false;
    bool headEnded = false;
    Clock::time_point started, deadline;
    char errbuf[CURL_ERROR_SIZE] = {};
    std::string body;
    size_t peakBody = 0;            // the most of `body` held at once, over every address
    std::string postBody;           // sent when `isPost`
    curl_slist* headers = nullptr;  // the POST's content type
    bool isPost = false;
};

// Runs for every address libcurl is about to connect to, after the name was resolved: the one
// place where the address checked is the address used, whatever the name resolves to next time.
curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(user);
    if (t->publicOnly && !t->proxied) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* bytes = nullptr;
        if (address->family == AF_INET)
            bytes = &reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_addr;
        else if (address->family == AF_INET6)
            bytes = &reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_addr;
        if (!bytes || !inet_ntop(address->family, bytes, text, sizeof text)) {
            t->refused = "an address of family " + std::to_string(address->family);
            t->refusedScope = AddressScope::NotNumeric;
            return CURL_SOCKET_BAD;
        }
        if (!IsPublic(text, *t->declaredPublic)) {
            t->refused = text;
            t->refusedScope = ClassifyAddress(text);
            return CURL_SOCKET_BAD;
        }
    }
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

std::string ScopePhrase(AddressScope scope) {
    const std::string name = AddressScopeName(scope);
    return (scope == AddressScope::Unspecified ? "an " : "a ") + name + " address";
}

// The host of an address as written, without brackets; empty when there is none.
std::string HostOf(const std::string& url) {
    CURLU* u = curl_url();
    char* host = nullptr;
    std::string out;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK)
        out = BareAddress(host);
    curl_free(host);
    curl_url_cleanup(u);
    return out;
}

std::string SchemeOf(const std::string& url) {
    std::string scheme = url.substr(0, std::min(url.find(':'), url.size()));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return scheme;
}

// The proxy libcurl would take from the environment for `scheme` (http_proxy only in lower
// case, as libcurl does; then https_proxy / HTTPS_PROXY; then all_proxy / ALL_PROXY). The
// client sets it explicitly so that it knows whether a name is resolved here or by the proxy.
std::string EnvironmentProxy(const std::string& scheme) {
    auto get = [](const char* name) -> const char* { return std::getenv(name); };
    const char* value = nullptr;
    if (scheme == "http") {
        value = get("http_proxy");
    } else if (scheme == "https") {
        value = get("https_proxy");
        if (!value) value = get("HTTPS_PROXY");
    }
    if (!value) value = get("all_proxy");
    if (!value) value = get("ALL_PROXY");
    return value ? value : "";
}

// Whether a response from `host` counts as from a public host. Without a proxy the address
// connected to decides; through one, only the name is known, and a name counts as public.
bool ServedByPublicHost(const Transfer& t, const char* primaryIp) {
    if (!t.proxied) return primaryIp && IsPublic(primaryIp, *t.declaredPublic);
    if (ClassifyAddress(t.host) != AddressScope::NotNumeric)
        return IsPublic(t.host, *t.declaredPublic);
    return !IsLoopbackHost(t.host);
}

// Why `url` may not be the target of a redirect from a public host, as far as its host as
// written tells. A name is checked on its resolved address as the socket opens; through a
// proxy, which resolves names itself, a loopback name is refused here.
std::string CheckPublicTarget(const std::string& url, const DeclaredPublic& declared) {
    const std::string host = HostOf(url);
    const AddressScope scope = ClassifyAddress(host);
    if (scope == AddressScope::NotNumeric) {
        if (IsLoopbackHost(host) && !EnvironmentProxy(SchemeOf(url)).empty())
            return "from a public host to '" + host + "', a loopback name";
        return {};
    }
    if (IsPublic(host, declared)) return {};
    return "from a public host to " + host + ", " + ScopePhrase(scope);
}

// Notes the end of the response head: libcurl reports a header line over its limit as "out
// of memory", which before the end of the head can only mean that.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if ((n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n'))
        t->headEnded = true;
    return n;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->limits.maxBodyBytes) {
        t->capHit = true;
        return 0;  // makes the transfer fail with a write error
    }
    t->body.append(data, n);
    t->peakBody = std::max(t->peakBody, t->body.size());
    return n;
}

// An address as it may be shown in a log line or an error: control characters (a newline in a
// downloaded address would start a forged log line of its own) are written as \xNN.
std::string Shown(const std::string& url) {
    std::string out;
    out.reserve(url.size());
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Why an address may not be fetched; empty when it may.
std::string CheckAddress(const std::string& url, bool allowCleartext) {
    CURLU* u = curl_url();
    std::string why;
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        why = "malformed address";
    } else if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        why = "address without a scheme";
    } else if (std::strcmp(scheme, "http") != 0 && std::strcmp(scheme, "https") != 0) {
        why = std::string("scheme '") + scheme + "' is not allowed (only http and https)";
    } else if (curl_url_get(u, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        why = "address without a host";
    } else if (std::strcmp(scheme, "http") == 0 && !allowCleartext && !IsLoopbackHost(host)) {
        why = std::string("cleartext http to '") + host + "' is not allowed (use https)";
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(u);
    return why;
}

}  // namespace

struct HttpClient::Impl {
    HttpClientOptions options;
    DeclaredPublic declaredPublic;
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;

    void Finish(Transfer& t, HttpError kind, std::string text) {
        auto& r = *t.request;
        r.m_error = kind;
        r.m_errorText = std::move(text);
        r.m_elapsedMs =
            long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t.started)
                     .count());
        r.m_peakBodyBytes = t.peakBody;
        if (kind == HttpError::None) {
            r.m_body = std::move(t.body);
        } else {
            r.m_body.clear();
        }
        r.m_done = true;
    }

    // Sets up the easy handle for the request's current address and hands it to the multi.
    bool Start(Transfer& t, const std::string& url) {
        long remaining =
            long(std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now())
                     .count());
        if (remaining <= 0) {
            Finish(t, HttpError::Timeout,
                   "timed out after " + std::to_string(t.limits.totalTimeoutMs) + " ms");
            return false;
        }
        CURL* e = t.easy;
        curl_easy_reset(e);
        t.body.clear();
        t.capHit = false;
        t.headEnded = false;
        t.errbuf[0] = 0;
        t.request->m_finalUrl = url;
        t.host = HostOf(url);
        t.refused.clear();
        const std::string proxy = EnvironmentProxy(SchemeOf(url));
        t.proxied = !proxy.empty();
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, one by one, so each target passes the same checks.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                         std::min(t.limits.connectTimeoutMs, remaining));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, remaining);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, t.limits.lowSpeedBytesPerSecond);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, t.limits.lowSpeedSeconds);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.limits.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
        // After a public host every address goes through the proxy when there is one, so the
        // request is either checked here or resolved there, never neither.
        curl_easy_setopt(e, CURLOPT_NOPROXY, t.publicOnly ? "" : "localhost,127.0.0.1,::1");
        curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
        curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &t);
        // A kept connection would skip the socket callback; after a public host, connect anew.
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, t.publicOnly ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &ReadHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
        if (t.isPost) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.postBody.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.postBody.size()));
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        }
        CURLMcode mc = curl_multi_add_handle(multi, e);
        if (mc != CURLM_OK) {
            Finish(t, HttpError::Other, curl_multi_strerror(mc));
            return false;
        }
        return true;
    }

    // libcurl's own words, less the elapsed time it puts in some ("after 3 ms"): the text goes
    // into logs that must read the same on every run.
    std::string Detail(const Transfer& t, CURLcode code) const {
        std::string d = t.errbuf[0] ? std::string(t.errbuf) : std::string(curl_easy_strerror(code));
        for (size_t at = d.find(" after "); at != std::string::npos;
             at = d.find(" after ", at + 1)) {
            size_t digits = at + 7;
            while (digits < d.size() && std::isdigit(static_cast<unsigned char>(d[digits])))
                ++digits;
            if (digits > at + 7 && d.compare(digits, 3, " ms") == 0) {
                d.erase(at, digits + 3 - at);
                break;
            }
        }
        return d;
    }

    // A finished transfer: complete it, or follow its redirect. True when it is over.
    bool Done(Transfer& t, CURLcode code) {
        curl_multi_remove_handle(multi, t.easy);
        auto& r = *t.request;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.m_status = status;
        if (code != CURLE_OK && !t.refused.empty()) {
            Finish(t, HttpError::BadRedirect,
                   "redirect to '" + r.m_finalUrl + "' refused: from a public host to '" + t.host +
                       "', which resolves to " + t.refused + ", " + ScopePhrase(t.refusedScope));
            return true;
        }
        if (code != CURLE_OK) {
            HttpError kind = HttpError::Other;
            std::string text;
            switch (code) {
                case CURLE_WRITE_ERROR:
                case CURLE_FILESIZE_EXCEEDED:
                    if (t.capHit || code == CURLE_FILESIZE_EXCEEDED) {
                        kind = HttpError::TooLarge;
                        text = "response body larger than " +
                               std::to_string(t.limits.maxBodyBytes) + " bytes";
                    }
                    break;
                case CURLE_OUT_OF_MEMORY:
                    if (!t.headEnded) {
                        kind = HttpError::TooLarge;
                        text = "a response header line longer than libcurl accepts";
                    }
                    break;
                case CURLE_RECV_ERROR:
                    if (!t.headEnded && std::strstr(t.errbuf, "Too large response headers"))
                        kind = HttpError::TooLarge;
                    break;
                case CURLE_OPERATION_TIMEDOUT:
                    kind =
                        std::strstr(t.errbuf, "too slow") ? HttpError::TooSlow : HttpError::Timeout;
                    break;
                case CURLE_COULDNT_RESOLVE_HOST:
                case CURLE_COULDNT_RESOLVE_PROXY:
                case CURLE_COULDNT_CONNECT:
                    kind = HttpError::Connect;
                    break;
                case CURLE_PEER_FAILED_VERIFICATION:
                case CURLE_SSL_CONNECT_ERROR:
                case CURLE_SSL_CERTPROBLEM:
                case CURLE_SSL_CIPHER:
                case CURLE_SSL_CACERT_BADFILE:
                case CURLE_SSL_ISSUER_ERROR:
                    kind = HttpError::Tls;
                    break;
                case CURLE_UNSUPPORTED_PROTOCOL:
                    kind = HttpError::Refused;
                    break;
                default:
                    break;
            }
            if (text.empty()) text = Detail(t, code);
            Finish(t, kind, std::move(text));
            return true;
        }
        char* location = nullptr;
        curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
        if (status / 100 == 3 && location) {
            std::string next = location;
            if (r.m_redirects >= t.limits.maxRedirects) {
                Finish(t, HttpError::TooManyRedirects,
                       "more than " + std::to_string(t.limits.maxRedirects) + " redirects");
                return true;
            }
            char* primaryIp = nullptr;
            curl_easy_getinfo(t.easy, CURLINFO_PRIMARY_IP, &primaryIp);
            const bool fromPublic = ServedByPublicHost(t, primaryIp);
            std::string why = CheckAddress(next, options.allowCleartextHttp);
            if (why.empty() && fromPublic) why = CheckPublicTarget(next, declaredPublic);
            if (!why.empty()) {
                Finish(t, HttpError::BadRedirect,
                       "redirect to '" + Shown(next) + "' refused: " + why);
                return true;
            }
            ++r.m_redirects;
            t.publicOnly = fromPublic;
            return !Start(t, next);
        }
        Finish(t, HttpError::None, {});
        return true;
    }

    void Pump() {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            if (t && Done(*t, msg->data.result)) Remove(t);
        }
    }

    // A new transfer of `url`; a POST when `postBody` is given.
    std::shared_ptr<HttpRequest> Begin(const char* method, const std::string& url,
                                       const HttpLimits& limits, std::string* postBody,
                                       const std::string& contentType) {
        std::string why = CheckAddress(url, options.allowCleartextHttp);
        if (!why.empty()) {
            Log::Warning("HTTP ", method, " ", Shown(url), " refused: ", why);
            return HttpClient::FailedRequest(url, HttpError::Refused, why);
        }
        auto t = std::make_unique<Transfer>();
        t->request = std::make_shared<HttpRequest>();
        t->request->m_url = url;
        t->limits = limits;
        t->declaredPublic = &declaredPublic;
        t->started = Clock::now();
        t->deadline = t->started + std::chrono::milliseconds(limits.totalTimeoutMs);
        if (postBody) {
            t->isPost = true;
            t->postBody = std::move(*postBody);
            t->headers = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
        }
        t->easy = curl_easy_init();
        if (!t->easy) {
            curl_slist_free_all(t->headers);
            return HttpClient::FailedRequest(url, HttpError::Other, "cannot create a transfer");
        }
        auto request = t->request;
        Transfer* raw = t.get();
        transfers.push_back(std::move(t));
        if (!Start(*raw, url)) Remove(raw);
        return request;
    }

    void Remove(Transfer* t) {
        auto it =
            std::find_if(transfers.begin(), transfers.end(), [t](auto& p) { return p.get() == t; });
        if (it == transfers.end()) return;
        curl_easy_cleanup(t->easy);
        curl_slist_free_all(t->headers);
        transfers.erase(it);
    }
};

HttpClient::HttpClient(HttpClientOptions options) : m(std::make_unique<Impl>()) {
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m->options = std::move(options);
    for (const auto& a : m->options.publicAddresses) {
        std::string canonical = CanonicalAddress(a);
        if (canonical.empty())
            Log::Warning("HTTP: '", a, "' is not a numeric address; not taken as public");
        else
            m->declaredPublic.push_back(std::move(canonical));
    }
    m->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    for (auto& t : m->transfers) {
        curl_multi_remove_handle(m->multi, t->easy);
        curl_easy_cleanup(t->easy);
        curl_slist_free_all(t->headers);
        m->Finish(*t, HttpError::Cancelled, "cancelled");
    }
    m->transfers.clear();
    curl_multi_cleanup(m->multi);
}

std::string WhyAddressRefused(const std::string& url, bool allowCleartextHttp) {
    return CheckAddress(url, allowCleartextHttp);
}

std::shared_ptr<HttpRequest> HttpClient::FailedRequest(const std::string& url, HttpError kind,
                                                       std::string text) {
    auto r = std::make_shared<HttpRequest>();
    r->m_url = r->m_finalUrl = url;
    r->m_error = kind;
    r->m_errorText = std::move(text);
    r->m_done = true;
    return r;
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, const HttpLimits& limits) {
    return m->Begin("GET", url, limits, nullptr, {});
}

std::shared_ptr<HttpRequest> HttpClient::Post(const std::string& url, std::string body,
                                              const std::string& contentType,
                                              const HttpLimits& limits) {
    return m->Begin("POST", url, limits, &body, contentType);
}

void HttpClient::Pump() {
    m->Pump();
}

void HttpClient::Wait(int maxMs) {
    if (!m->transfers.empty()) curl_multi_poll(m->multi, nullptr, 0, maxMs, nullptr);
    m->Pump();
}

size_t HttpClient::activeCount() const {
    return m->transfers.size();
}

void HttpClient::SetAllowCleartextHttp(bool allow) {
    m->options.allowCleartextHttp = allow;
}
bool HttpClient::allowCleartextHttp() const {
    return m->options.allowCleartextHttp;
}

void HttpSystem::OnInput(World& world) {
    if (m_completionFrames) {
        std::deque<std::pair<long, int>>& due = *m_completionFrames;
        if (due.empty() || due.front().first != world.frameCount()) return;  // held until due
        const size_t active = m_client.activeCount();
        const size_t count = std::min(active, size_t(due.front().second));
        due.pop_front();
        while (m_client.activeCount() > active - count) m_client.Wait(50);
        return;
    }
    const size_t before = m_client.activeCount();
    if (world.lockstep())
        while (m_client.activeCount() > 0) m_client.Wait(50);
    else
        m_client.Pump();
    const size_t after = m_client.activeCount();
    if (after < before && onCompleted) onCompleted(world.frameCount(), int(before - after));
}

std::shared_ptr<HttpRequest> HttpSystem::Get(const std::string& url, const HttpLimits& limits) {
    if (World::HasCurrent())
        if (auto* s = World::Current().GetSystem<HttpSystem>()) return s->client().Get(url, limits);
    Log::Error("HTTP GET ", Shown(url), ": no HTTP service in this world");
    return HttpClient::FailedRequest(url, HttpError::Other, "no HTTP service");
}

}  // namespace tf
