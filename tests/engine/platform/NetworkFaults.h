// A loopback fault server per network fault a download can meet, each answering every path the
// same way (so a client that appends its own path meets the same fault), and the outcome the
// HTTP client gives for it under the shipped limits. One NetworkFaults holds one server per
// fault; build one per concurrent trial, since a raw server takes one connection at a time.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Http.h"
#include "tests/ProbeSummary.h"
#include "tests/engine/platform/LoopbackServer.h"

namespace tf::test {

struct NetworkFault {
    std::string name;
    std::string base;       // the server's address, ending in '/'
    HttpError error;        // the transport outcome
    long status;            // the status when the transport succeeded (error None)
    std::string errorPart;  // part of the error text
};

class NetworkFaults {
public:
    // Addresses the client must take as public, for the redirect into the local network.
    static constexpr const char* kPublicStandIn = "127.0.0.2";

    NetworkFaults() {
        using C = RawServer::Connection;
        const std::string ok = "HTTP/1.1 200 OK\r\n";
        Add(
            "stall", [](C& c) { c.Pause(60000); }, HttpError::TooSlow, 0, "too slow");
        Add(
            "1 byte/s trickle",
            [ok](C& c) {
                if (!c.Send(ok + "Content-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n"))
                    return;
                while (c.Send("1\r\nx\r\n") && c.Pause(1000)) {
                }
            },
            HttpError::TooSlow, 0, "too slow");
        Add(
            "endless body",
            [ok](C& c) {
                const std::string chunk = "4000\r\n" + std::string(0x4000, 'e') + "\r\n";
                if (!c.Send(ok + "Transfer-Encoding: chunked\r\n\r\n")) return;
                while (c.Send(chunk)) {
                }
            },
            HttpError::TooLarge, 0, "larger than");
        Add(
            "redirect loop",
            [](C& c) {
                c.Send(
                    "HTTP/1.1 302 Found\r\nLocation: /again/AdsXML/x.xml\r\nContent-Length: "
                    "0\r\nConnection: close\r\n\r\n");
            },
            HttpError::TooManyRedirects, 0, "redirects");
        Add(
            "oversize body announced",
            [ok](C& c) {
                if (c.Send(ok + "Content-Length: 1048576\r\n\r\n"))
                    c.Send(std::string(1 << 20, 'o'));
            },
            HttpError::TooLarge, 0, "larger than");
        // Cleartext to a host that is not on this machine: refused before any name is looked up.
        Add(
            "redirect to cleartext http",
            [](C& c) {
                c.Send(
                    "HTTP/1.1 302 Found\r\nLocation: http://config.example.invalid/AdsXML/x.xml"
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            },
            HttpError::BadRedirect, 0, "cleartext http");
        // The target, in the local network: reaching it is a failure of the probe.
        m_servers.push_back(std::make_unique<RawServer>([this](C& c) {
            ++localHits;
            c.Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nlocal");
        }));
        const std::string local = m_servers.back()->Url("/ok");
        Add(
            "redirect into the local network",
            [local](C& c) {
                c.Send("HTTP/1.1 302 Found\r\nLocation: " + local +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            },
            HttpError::BadRedirect, 0, "from a public host", kPublicStandIn);
        // A plain http server (it answers the handshake's bytes with an error page).
        m_plain = std::make_unique<LoopbackServer>();
        m_rows.push_back({"https to an http server",
                          "https://127.0.0.1:" + std::to_string(m_plain->port()) + "/",
                          HttpError::Tls, 0, ""});
        Add(
            "connection reset",
            [ok](C& c) {
                if (c.Send(ok + "Content-Length: 1000\r\n\r\n<Ads>")) c.Reset();
            },
            HttpError::Other, 0, "");
        Add(
            "HTTP 500",
            [](C& c) {
                c.Send("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops");
            },
            HttpError::None, 500, "");
        Add(
            "HTML instead of XML",
            [ok](C& c) {
                const std::string page =
                    "<!DOCTYPE html><html><head><meta charset=utf-8><title>Welcome</title></head>"
                    "<body><p>Sign in to continue<br></body></html>";
                c.Send(ok + "Content-Type: text/html\r\nContent-Length: " +
                       std::to_string(page.size()) + "\r\n\r\n" + page);
            },
            HttpError::None, 200, "");
        m_tls = std::make_unique<SelfSignedTlsServer>();
        m_rows.push_back({"self-signed certificate",
                          "https://127.0.0.1:" + std::to_string(m_tls->port()) + "/",
                          HttpError::Tls, 0, ""});
    }

    const std::vector<NetworkFault>& rows() const { return m_rows; }
    int certificateHits() const { return m_tls->hits.load(); }
    std::atomic<int> localHits{0};

    // Client options under which these faults are seen as a device would see them.
    static HttpClientOptions ClientOptions() {
        HttpClientOptions o;
        o.publicAddresses = {kPublicStandIn};
        return o;
    }

private:
    void Add(std::string name, RawServer::Script script, HttpError error, long status,
             std::string errorPart, const char* host = "127.0.0.1") {
        m_servers.push_back(std::make_unique<RawServer>(std::move(script), host));
        m_rows.push_back(
            {std::move(name), m_servers.back()->Url("/"), error, status, std::move(errorPart)});
    }

    std::vector<std::unique_ptr<RawServer>> m_servers;
    std::unique_ptr<LoopbackServer> m_plain;
    std::unique_ptr<SelfSignedTlsServer> m_tls;
    std::vector<NetworkFault> m_rows;
};

}  // namespace tf::test
