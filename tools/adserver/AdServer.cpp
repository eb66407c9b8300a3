// A static server on loopback for developing and testing the ads: it serves the ad
// configuration files (AdsXML/ZOR/<application id>.xml) and the promotion pictures (promo/<file>)
// of one folder. In a configuration file, "{{base}}" becomes the server's own address, so that
// picture addresses follow whatever port it listens on.
//
//   triform_adserver --root DIR [--port N] [--host 127.0.0.1]
//
// Port 0 picks a free port. The first line on standard output names the address once the server
// accepts connections. It stops on SIGINT or SIGTERM.
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr size_t kMaxFileBytes = size_t(8) << 20;

bool IsSafeName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool IsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    if (std::filesystem::file_size(path, ec) > kMaxFileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return bool(in) || in.eof();
}

std::string ContentType(const std::string& name) {
    auto ends = [&](const char* ext) {
        const std::string e(ext);
        return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".xml")) return "application/xml";
    if (ends(".png")) return "image/png";
    if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
    return "application/octet-stream";
}

int Usage(const char* why) {
    std::cerr << "triform_adserver: " << why
              << "\nusage: triform_adserver --root DIR [--port N] [--host 127.0.0.1]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root, host = "127.0.0.1";
    int port = 8765;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage(("missing value after " + a).c_str());
        const std::string v = argv[++i];
        if (a == "--root") {
            root = v;
        } else if (a == "--host") {
            host = v;
        } else if (a == "--port") {
            char* end = nullptr;
            const long p = std::strtol(v.c_str(), &end, 10);
            if (!end || *end || p < 0 || p > 65535) return Usage("--port takes 0..65535");
            port = int(p);
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    if (root.empty()) return Usage("--root is required");
    if (!std::filesystem::is_directory(root)) return Usage("--root is not a folder");
    if (!IsLoopback(host)) return Usage("--host must be a loopback address");

    // The signals are taken by sigwait below, not by a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    httplib::Server server;
    // One request per connection: a stop does not wait for idle kept-alive connections.
    server.set_keep_alive_max_count(1);
    std::string base;
    const std::filesystem::path folder(root);

    auto serve = [&](const std::filesystem::path& dir, const std::string& name,
                     httplib::Response& res, bool substitute) {
        std::string body;
        if (!IsSafeName(name) || !ReadFile(dir / name, body)) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        if (substitute)
            for (size_t at = body.find("{{base}}"); at != std::string::npos;
                 at = body.find("{{base}}", at + base.size()))
                body.replace(at, 8, base);
        res.set_content(body, ContentType(name));
    };
    server.Get(R"(/AdsXML/ZOR/([^/]+))", [&](const httplib::Request& req, httplib::Response& res) {
        serve(folder / "AdsXML" / "ZOR", req.matches[1], res, true);
    });
    server.Get(R"(/promo/([^/]+))", [&](const httplib::Request& req, httplib::Response& res) {
        serve(folder / "promo", req.matches[1], res, false);
    });
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::cerr << "adserver: " << req.method << " " << req.path << " " << res.status << "\n";
    });

    if (port == 0) {
        port = server.bind_to_any_port(host);
        if (port <= 0) return Usage("cannot listen on a free port");
    } else if (!server.bind_to_port(host, port)) {
        std::cerr << "triform_adserver: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    base = "http://" + shownHost + ":" + std::to_string(port) + "/";
    std::atomic<bool> listenEnded{false};
    std::thread listener([&server, &listenEnded] {
        server.listen_after_bind();
        listenEnded = true;
    });
    // A stop before the accept loop runs would be lost (the loop would then never end): the
    // address is announced, and a stop signal awaited, only once the server is running.
    while (!server.is_running() && !listenEnded) std::this_thread::yield();
    if (!server.is_running()) {
        listener.join();
        std::cerr << "triform_adserver: the server did not start\n";
        return 1;
    }
    std::cout << "adserver: serving " << root << " on " << base << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    listener.join();
    return 0;
}
