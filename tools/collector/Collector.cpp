/*
 * Runs an HTTP server on a background thread, checks each posted batch and keeps the events of the
 * good ones in memory and, when a file is named, on disk. Start binds the port, launches the
 * thread and returns a collector only once the server loop runs; the destructor stops that loop
 * and then joins the thread. Each batch goes through Handle, which has ParseBatch check the body
 * before it looks at the configured status. Handle runs on the server's threads while callers read
 * or change the same state, so one mutex guards the status, the count and the stored events.
 */
#include "tools/collector/Collector.h"

#include <httplib.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/platform/Http.h"

namespace tf::tools {

// Collects into a local list and hands it over only after the last event has passed, so one bad
// event leaves `lines` untouched. An empty "events" list is valid and yields no lines. `lines` may
// be null when only the verdict matters.
std::string ParseBatch(const std::string& body, std::vector<std::string>* lines) {
    // The ordered type keeps the keys in the order they arrived, and the `false` turns parse
    // exceptions off: bad text comes back as a discarded value instead.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(body, nullptr, false);
    if (j.is_discarded()) return "the body is not JSON";
    if (!j.is_object() || !j.contains("events") || !j["events"].is_array())
        return "the body has no \"events\" list";
    std::vector<std::string> out;
    for (const auto& e : j["events"]) {
        if (!e.is_object()) return "an event is not an object";
        if (!e.contains("name") || !e["name"].is_string()) return "an event has no name";
        if (!e.contains("params") || !e["params"].is_object())
            return "event '" + e["name"].get<std::string>() + "' has no params object";
        if (!e.contains("ts") || !e["ts"].is_number())
            return "event '" + e["name"].get<std::string>() + "' has no ts";
        // Booleans, nulls, lists and nested objects are refused here; an empty params object
        // passes.
        for (const auto& [key, value] : e["params"].items())
            if (!value.is_string() && !value.is_number())
                return "parameter '" + key + "' is neither text nor a number";
        // dump() without an indent puts the event on one line and escapes newlines inside strings,
        // which the line-based output file relies on.
        out.push_back(e.dump());
    }
    if (lines) *lines = std::move(out);
    return {};
}

struct Collector::Impl {
    CollectorOptions options;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Set when the listen call returns, so that Start stops waiting for a loop that failed to run.
    std::atomic<bool> listenEnded{false};
    mutable std::mutex mutex;
    int status = 200;
    size_t requests = 0;
    std::vector<std::string> lines, bodies;

    // Holds the mutex for the whole request, so the lines of two batches cannot mix in the file
    // and a status change falls between batches.
    void Handle(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        ++requests;
        std::vector<std::string> got;
        if (std::string why = ParseBatch(req.body, &got); !why.empty()) {
            res.status = 400;
            res.set_content(why + "\n", "text/plain");
            return;
        }
        // Integer division picks the class: 204 / 100 is 2 and stores, 503 / 100 is 5 and refuses.
        // A malformed body has already been answered with 400 by now, whatever the status.
        if (status / 100 != 2) {
            res.status = status;
            res.set_content("refused\n", "text/plain");
            return;
        }
        if (!options.outFile.empty()) {
            std::ofstream out(options.outFile, std::ios::app);
            for (const auto& l : got) out << l << '\n';
            if (!out) {
                res.status = 507;
                res.set_content("cannot store the events\n", "text/plain");
                return;
            }
        }
        // Comes after the file step, so a batch answered with 507 appears in neither Lines() nor
        // Bodies().
        lines.insert(lines.end(), got.begin(), got.end());
        bodies.push_back(req.body);
        res.status = status;
        res.set_content("{\"accepted\":" + std::to_string(got.size()) + "}", "application/json");
    }
};

Collector::Collector(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}

std::unique_ptr<Collector> Collector::Start(const CollectorOptions& options, std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<Collector> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (!IsLoopbackHost(options.host))
        return fail("'" + options.host +
                    "' is not a loopback address; the collector serves only "
                    "this machine");
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->status = options.status;
    // 4 << 20 is 4,194,304 bytes (4 MiB).
    impl->server.set_payload_max_length(size_t(4) << 20);
    impl->server.set_keep_alive_max_count(1);
    // The handler and the thread keep this plain pointer. It stays valid when the unique_ptr moves
    // into the Collector, because the Impl itself does not move.
    Impl* raw = impl.get();
    impl->server.Post(options.path, [raw](const httplib::Request& req, httplib::Response& res) {
        raw->Handle(req, res);
    });
    if (options.port == 0) {
        impl->port = impl->server.bind_to_any_port(options.host);
    } else if (impl->server.bind_to_port(options.host, options.port)) {
        impl->port = options.port;
    } else {
        impl->port = -1;
    }
    // Covers both ways of binding, since bind_to_any_port also reports failure as a negative port.
    if (impl->port <= 0)
        return fail("cannot listen on " + options.host + ":" + std::to_string(options.port));
    impl->thread = std::thread([raw] {
        raw->server.listen_after_bind();
        raw->listenEnded = true;
    });
    // A stop before the server loop runs would be missed and the loop would never end.
    while (!impl->server.is_running() && !impl->listenEnded) std::this_thread::yield();
    if (!impl->server.is_running()) {
        // The thread has to be joined before `impl` goes, as destroying a joinable std::thread
        // ends the program.
        impl->thread.join();
        return fail("cannot serve on " + options.host + ":" + std::to_string(impl->port));
    }
    return std::unique_ptr<Collector>(new Collector(std::move(impl)));
}

Collector::~Collector() {
    // Stop comes first: the thread leaves listen_after_bind only when the server stops, so joining
    // before that would wait forever.
    m->server.stop();
    if (m->thread.joinable()) m->thread.join();
}

int Collector::port() const {
    return m->port;
}

std::string Collector::Url() const {
    const std::string host = m->options.host.find(':') != std::string::npos
                                 ? "[" + m->options.host + "]"
                                 : m->options.host;
    return "http://" + host + ":" + std::to_string(m->port) + m->options.path;
}

void Collector::SetStatus(int status) {
    std::lock_guard lock(m->mutex);
    m->status = status;
}

size_t Collector::requests() const {
    std::lock_guard lock(m->mutex);
    return m->requests;
}

std::vector<std::string> Collector::Lines() const {
    // The copy is made under the lock, so the caller can read it while further batches arrive.
    std::lock_guard lock(m->mutex);
    return m->lines;
}

std::vector<std::string> Collector::Bodies() const {
    std::lock_guard lock(m->mutex);
    return m->bodies;
}

}  // namespace tf::tools
