#include "engine/platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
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

namespace {

using Clock = std::chrono::steady_clock;

std::once_flag g_curlInit;

struct Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<HttpRequest> request;
    HttpLimits limits;
    std::string body;
    bool capHit = false;
    Clock::time_point deadline;
    char errbuf[CURL_ERROR_SIZE] = {};
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->limits.maxBodyBytes) {
        t->capHit = true;
        return 0;  // makes the transfer fail with a write error
    }
    t->body.append(data, n);
    return n;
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
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;

    void Finish(Transfer& t, HttpError kind, std::string text) {
        auto& r = *t.request;
        r.m_error = kind;
        r.m_errorText = std::move(text);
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
        t.errbuf[0] = 0;
        t.request->m_finalUrl = url;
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
        curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
        CURLMcode mc = curl_multi_add_handle(multi, e);
        if (mc != CURLM_OK) {
            Finish(t, HttpError::Other, curl_multi_strerror(mc));
            return false;
        }
        return true;
    }

    std::string Detail(const Transfer& t, CURLcode code) const {
        return t.errbuf[0] ? std::string(t.errbuf) : std::string(curl_easy_strerror(code));
    }

    // A finished transfer: complete it, or follow its redirect. True when it is over.
    bool Done(Transfer& t, CURLcode code) {
        curl_multi_remove_handle(multi, t.easy);
        auto& r = *t.request;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.m_status = status;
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
            std::string why = CheckAddress(next, options.allowCleartextHttp);
            if (!why.empty()) {
                Finish(t, HttpError::BadRedirect, "redirect to '" + next + "' refused: " + why);
                return true;
            }
            ++r.m_redirects;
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

    void Remove(Transfer* t) {
        auto it =
            std::find_if(transfers.begin(), transfers.end(), [t](auto& p) { return p.get() == t; });
        if (it == transfers.end()) return;
        curl_easy_cleanup(t->easy);
        transfers.erase(it);
    }
};

HttpClient::HttpClient(HttpClientOptions options) : m(std::make_unique<Impl>()) {
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m->options = std::move(options);
    m->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    for (auto& t : m->transfers) {
        curl_multi_remove_handle(m->multi, t->easy);
        curl_easy_cleanup(t->easy);
        m->Finish(*t, HttpError::Cancelled, "cancelled");
    }
    m->transfers.clear();
    curl_multi_cleanup(m->multi);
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
    std::string why = CheckAddress(url, m->options.allowCleartextHttp);
    if (!why.empty()) {
        Log::Warning("HTTP GET ", url, " refused: ", why);
        return FailedRequest(url, HttpError::Refused, why);
    }
    auto t = std::make_unique<Transfer>();
    t->request = std::make_shared<HttpRequest>();
    t->request->m_url = url;
    t->limits = limits;
    t->deadline = Clock::now() + std::chrono::milliseconds(limits.totalTimeoutMs);
    t->easy = curl_easy_init();
    if (!t->easy) return FailedRequest(url, HttpError::Other, "cannot create a transfer");
    auto request = t->request;
    Transfer* raw = t.get();
    m->transfers.push_back(std::move(t));
    if (!m->Start(*raw, url)) m->Remove(raw);
    return request;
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

std::shared_ptr<HttpRequest> HttpSystem::Get(const std::string& url, const HttpLimits& limits) {
    if (World::HasCurrent())
        if (auto* s = World::Current().GetSystem<HttpSystem>()) return s->client().Get(url, limits);
    Log::Error("HTTP GET ", url, ": no HTTP service in this world");
    return HttpClient::FailedRequest(url, HttpError::Other, "no HTTP service");
}

}  // namespace tf
