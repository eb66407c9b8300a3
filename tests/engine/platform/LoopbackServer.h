// Servers on ephemeral loopback ports with the misbehaviours the HTTP client must survive:
// LoopbackServer (cpp-httplib endpoints), RawServer (bytes no HTTP library would send) and
// SelfSignedTlsServer. Each stops and joins in its destructor.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tf::test {

// Plays the far end of a connection for client tests, through httplib routes or by writing raw
// bytes to a socket. Each constructor binds to a port the system picks, stores it and then starts
// a thread, so port() and Url() can be used as soon as the object exists. Handlers and scripts run
// off the test's thread, which is why counters and stop flags are atomic. In LoopbackServer and
// RawServer a stop flag and a condition variable cut long replies short, so that the destructor's
// join can finish.
class LoopbackServer {
public:
    // Counts the first request as well as the followed ones: a client that follows 5 redirects
    // leaves 6 here.
    std::atomic<int> loopHits{0};
    std::atomic<int> okHits{0};

    // On 127.0.0.1, or another loopback address (127.0.0.2, ...) to stand for a second host.
    explicit LoopbackServer(std::string host = "127.0.0.1") : m_host(std::move(host)) {
        m_server.Get("/ok", [this](const httplib::Request&, httplib::Response& res) {
            ++okHits;
            res.set_content("hello", "text/plain");
        });
        m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        m_server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        m_server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(300 * 1024, 'b'), "application/octet-stream");
        });
        m_server.Get("/picture", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1024 * 1024, 'p'), "image/png");
        });
        m_server.Get("/hop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/ok");
        });
        m_server.Get("/loop", [this](const httplib::Request&, httplib::Response& res) {
            ++loopHits;
            res.set_redirect("/loop");
        });
        m_server.Get("/tofile", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        // Redirects to the address in ?to=, as written (relative, another host, anything).
        m_server.Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
            res.status = 302;
            // httplib has already decoded the query, so special characters in the target must
            // arrive escaped: to=/ok%3Fa=1 gives Location: /ok?a=1.
            res.set_header("Location", req.get_param_value("to"));
        });
        m_server.Get("/nolocation", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_content("moved, but not saying where", "text/plain");
        });
        m_server.Get("/dir/sibling", [](const httplib::Request&, httplib::Response& res) {
            // A relative target to resolve: /redirect?to=dir/sibling leads here, since /redirect
            // sits at the root.
            res.set_content("sibling", "text/plain");
        });
        m_server.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            // httplib calls the provider again until it returns false, so the body grows by one
            // byte a second and no length is announced.
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                if (!sink.write("x", 1)) return false;
                std::unique_lock lock(m_mutex);
                // A wait instead of a sleep, so that the destructor can end it early; the
                // predicate also covers a stop raised before the wait began.
                m_wake.wait_for(lock, std::chrono::seconds(1),
                                [this] { return m_stopping.load(); });
                return !m_stopping.load();
            });
        });
        m_server.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                static const std::string chunk(16 * 1024, 'e');
                // The body has no end of its own: only a stop or a failed write, as when the
                // client hangs up, finishes it.
                return !m_stopping.load() && sink.write(chunk.data(), chunk.size());
            });
        });
        // One request per connection: a kept-alive socket would hold up stop() for seconds.
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port(m_host);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }

    ~LoopbackServer() {
        // The flag goes up before the wake, so a woken handler sees it. listen_after_bind()
        // returns only after running handlers have ended, so without the flag /endless could hold
        // up the join.
        m_stopping = true;
        m_wake.notify_all();
        m_server.stop();
        m_thread.join();
    }

    int port() const { return m_port; }
    const std::string& host() const { return m_host; }
    std::string Url(const std::string& path) const {
        return "http://" + m_host + ":" + std::to_string(m_port) + path;
    }

private:
    std::string m_host;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    // Guards no data; it is here because the condition variable needs a lock to wait on.
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

// A bare TCP server that answers every connection, once the request head has arrived, with a
// script of writes and pauses; then it closes the connection.
class RawServer {
public:
    // The script's handle on one accepted socket. It borrows the descriptor, which Serve() closes
    // after the script returns, so a script must not keep it.
    class Connection {
    public:
        // False once the client has gone or the server stops.
        bool Send(std::string_view bytes) {
            while (!bytes.empty()) {
                // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
                // SIGPIPE that would end the test process. A send may take only part: if 4 of 10
                // bytes go, the next round sends the other 6.
                ssize_t n = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                if (n <= 0 || m_server.m_stopping) return false;
                bytes.remove_prefix(size_t(n));
            }
            return true;
        }
        // Paces the script; ends early, returning false, when the server stops.
        bool Pause(int ms) {
            std::unique_lock lock(m_server.m_mutex);
            // wait_for gives the predicate's value, true on a stop, hence the negation: true means
            // the whole pause passed.
            return !m_server.m_wake.wait_for(lock, std::chrono::milliseconds(ms),
                                             [this] { return m_server.m_stopping.load(); });
        }
        // Ends the connection with a reset instead of an orderly close.
        void Reset() {
            // Lingering on with a time of zero makes close() drop unsent data and send a reset. It
            // takes effect when Serve() closes the socket, not here.
            linger hard{1, 0};
            setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            // Tells Serve() to skip shutdown(), which would begin an orderly close first.
            m_reset = true;
        }

    private:
        friend class RawServer;
        Connection(RawServer& server, int fd) : m_server(server), m_fd(fd) {}
        RawServer& m_server;
        int m_fd;
        bool m_reset = false;
    };
    using Script = std::function<void(Connection&)>;

    // On 127.0.0.1, or another loopback address to stand for a second host.
    explicit RawServer(Script script, std::string host = "127.0.0.1")
        : m_script(std::move(script)), m_host(std::move(host)) {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so the port is 0 and the system picks a free one; getsockname() below reads it
        // back.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, m_host.c_str(), &a.sin_addr);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listen, 8);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~RawServer() {
        m_stopping = true;
        m_wake.notify_all();
        // Joined before the listening socket is closed, because Serve() still polls and accepts on
        // it.
        m_thread.join();
        close(m_listen);
    }

    std::string Url(const std::string& path) const {
        return "http://" + m_host + ":" + std::to_string(m_port) + path;
    }
    int port() const { return m_port; }
    // Counts accepted connections, including those that end before a full request head arrives.
    int connections() const { return m_connections; }

private:
    // Waits (in short polls, so that a stop is seen) until `fd` is readable; false on stop.
    bool WaitReadable(int fd) {
        while (!m_stopping) {
            pollfd p{fd, POLLIN, 0};
            // A hang-up or error also counts as readable; the recv() that follows reports it. The
            // 50 ms limit is how long a stop can go unseen here.
            if (poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }
    void Serve() {
        while (WaitReadable(m_listen)) {
            int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++m_connections;
            std::string head;
            char buf[4096];
            // Searches all that has been gathered, since the blank line may be split between two
            // reads.
            while (head.find("\r\n\r\n") == std::string::npos && WaitReadable(fd)) {
                ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, size_t(n));
            }
            Connection c(*this, fd);
            // A client that left early, or a stop, skips the script, but the socket is still
            // closed below.
            if (head.find("\r\n\r\n") != std::string::npos) m_script(c);
            if (!c.m_reset) shutdown(fd, SHUT_RDWR);
            close(fd);
        }
    }

    Script m_script;
    std::string m_host;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

// https on 127.0.0.1 with a certificate made at start, signed by itself and valid for that
// address: everything is right except that nobody vouches for it.
class SelfSignedTlsServer {
public:
    // Rises only once a request gets through the TLS handshake, so it stays 0 while clients refuse
    // the certificate.
    std::atomic<int> hits{0};

    SelfSignedTlsServer()
        : m_server([](SSL_CTX& ctx) {
              EVP_PKEY* key = EVP_EC_gen("P-256");
              X509* cert = X509_new();
              // Versions count from zero, so 2 means X.509 v3, which extensions need.
              X509_set_version(cert, 2);
              ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
              // Valid from a minute ago to an hour ahead, so a start time rounded to seconds is
              // not in the future.
              X509_gmtime_adj(X509_getm_notBefore(cert), -60);
              X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
              X509_set_pubkey(cert, key);
              X509_NAME* name = X509_get_subject_name(cert);
              X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                         reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                         -1, 0);
              // Issuer equal to subject makes it self-issued. The name belongs to the certificate
              // and is not freed here.
              X509_set_issuer_name(cert, name);
              // Clients match an IP address against an IP entry here, so the common name alone
              // would not do.
              X509_EXTENSION* san =
                  X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "IP:127.0.0.1");
              X509_add_ext(cert, san, -1);
              X509_EXTENSION_free(san);
              // Signed last, because the signature covers every field set above.
              X509_sign(cert, key, EVP_sha256());
              const bool ok = SSL_CTX_use_certificate(&ctx, cert) == 1 &&
                              SSL_CTX_use_PrivateKey(&ctx, key) == 1;
              // The context holds its own references by now, so these two can be released.
              X509_free(cert);
              EVP_PKEY_free(key);
              return ok;
          }) {
        m_server.Get("/ok", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("hello", "text/plain");
        });
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~SelfSignedTlsServer() {
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }
    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::SSLServer m_server;
    int m_port = 0;
    std::thread m_thread;
};

}  // namespace tf::test
