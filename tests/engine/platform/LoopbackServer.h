// A cpp-httplib server on an ephemeral loopback port with the misbehaving endpoints the HTTP
// client must survive. Stops and joins in its destructor.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tf::test {

class LoopbackServer {
public:
    std::atomic<int> loopHits{0};

    LoopbackServer() {
        m_server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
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
        m_server.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                if (!sink.write("x", 1)) return false;
                std::unique_lock lock(m_mutex);
                m_wake.wait_for(lock, std::chrono::seconds(1),
                                [this] { return m_stopping.load(); });
                return !m_stopping.load();
            });
        });
        m_server.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                static const std::string chunk(16 * 1024, 'e');
                return !m_stopping.load() && sink.write(chunk.data(), chunk.size());
            });
        });
        // One request per connection: a kept-alive socket would hold up stop() for seconds.
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }

    ~LoopbackServer() {
        m_stopping = true;
        m_wake.notify_all();
        m_server.stop();
        m_thread.join();
    }

    int port() const { return m_port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

}  // namespace tf::test
