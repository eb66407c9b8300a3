// triform-collector: the analytics stand-in for development. Listens on loopback, stores every
// event it receives as a JSON line, and runs until interrupted.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/collector/Collector.h"

namespace {

// The signal handler does nothing but set this flag; volatile sig_atomic_t is a type that a
// handler may write.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

// Returns the exit code for bad arguments, 2, which keeps them apart from a failed start, 1.
int Usage() {
    std::fputs(
        "usage: triform-collector [--port N] [--out FILE] [--host ADDRESS] [--status CODE]\n"
        "  --port N        port to listen on (default 8766; 0 picks a free one)\n"
        "  --out FILE      append each event to FILE as a JSON line (default: analytics.jsonl)\n"
        "  --host ADDRESS  loopback address to listen on (default 127.0.0.1)\n"
        "  --status CODE   answer batches with CODE (anything but 2xx refuses them)\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tf::tools::CollectorOptions o;
    // These two replace the defaults of CollectorOptions, which would pick a free port and store
    // in memory only.
    o.port = 8766;
    o.outFile = "analytics.jsonl";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Each option takes a value, so a lone last argument, "--help" included, ends in the usage
        // text.
        if (i + 1 >= argc) return Usage();
        const std::string v = argv[++i];
        char* end = nullptr;
        if (a == "--port") {
            o.port = int(std::strtol(v.c_str(), &end, 10));
            // strtol leaves `end` at the first character it could not use, so "80x" is turned down
            // because `*end` is 'x'.
            if (*end || o.port < 0 || o.port > 65535) return Usage();
        } else if (a == "--out") {
            o.outFile = v;
        } else if (a == "--host") {
            o.host = v;
        } else if (a == "--status") {
            o.status = int(std::strtol(v.c_str(), &end, 10));
            if (*end || o.status < 100 || o.status > 599) return Usage();
        } else {
            return Usage();
        }
    }
    std::string error;
    auto collector = tf::tools::Collector::Start(o, &error);
    if (!collector) {
        std::fprintf(stderr, "triform-collector: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("triform-collector: listening on %s, storing events in %s\n",
                collector->Url().c_str(), o.outFile.c_str());
    // Output to a pipe or file is buffered; the flush lets a waiting script read the address at
    // once.
    std::fflush(stdout);
    while (!g_stop) pause();
    // Leaving main destroys the collector, which stops the server and joins its thread.
    return 0;
}
