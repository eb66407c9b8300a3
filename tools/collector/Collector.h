// A stand-in for the analytics service on this machine: accepts event batches over HTTP POST on
// a loopback address and stores every event as one JSON line (in memory, and appended to a file
// when given). Used by the tests and by the development demo (scripts/play --collector).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tf::tools {

struct CollectorOptions {
    std::string host = "127.0.0.1";  // loopback only
    int port = 0;                    // 0: any free port
    std::string path = "/collect";
    std::string outFile;  // JSON lines appended here; empty: memory only
    int status = 200;     // the answer to a good batch; not 2xx: the batch is not stored
};

class Collector {
public:
    // Binds and starts serving; null, with the reason in `error`, when the host is not a
    // loopback address or the port cannot be bound.
    static std::unique_ptr<Collector> Start(const CollectorOptions& options, std::string* error);
    ~Collector();  // stops and joins
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    int port() const;
    std::string Url() const;  // http://HOST:PORT/collect

    // Answer every later batch with `status` (2xx stores it, anything else refuses it).
    void SetStatus(int status);
    size_t requests() const;                  // POSTs received on the path, good or bad
    std::vector<std::string> Lines() const;   // the events stored, one JSON object each
    std::vector<std::string> Bodies() const;  // the bodies of the accepted batches, as received

    struct Impl;

private:
    explicit Collector(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

// Why a batch body is not one the collector accepts; empty when it is. `lines` gets each event.
std::string ParseBatch(const std::string& body, std::vector<std::string>* lines);

}  // namespace tf::tools
