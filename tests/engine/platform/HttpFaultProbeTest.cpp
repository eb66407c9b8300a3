// Every network fault of the loopback fault servers, met under the shipped limits of a
// configuration download, in several trials at once: each request ends with the fault's own
// outcome, within the limits' time (as the request reports it) and without holding more than
// the body cap.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/platform/Http.h"
#include "tests/engine/platform/NetworkFaults.h"

using namespace tf;

namespace {

// What is wrong with how `req` ended for `fault` under `limits`; empty when nothing is.
std::string Misbehaviour(const HttpRequest& req, const test::NetworkFault& fault,
                         const HttpLimits& limits) {
    std::ostringstream why;
    if (!req.isDone()) return "still running";
    if (req.errorKind() != fault.error)
        why << "ended as " << HttpErrorName(req.errorKind()) << " (" << req.error() << "); ";
    if (fault.error == HttpError::None && req.status() != fault.status)
        why << "status " << req.status() << "; ";
    if (req.error().find(fault.errorPart) == std::string::npos)
        why << "error text '" << req.error() << "'; ";
    if (req.elapsedMs() > limits.totalTimeoutMs)
        why << "took " << req.elapsedMs() << " ms, over the total timeout; ";
    if (req.peakBodyBytes() > limits.maxBodyBytes)
        why << "held " << req.peakBodyBytes() << " body bytes; ";
    if (fault.error != HttpError::None && !req.body().empty()) why << "kept a failed body; ";
    return why.str();
}

TEST(HttpFaultProbe, EveryFaultEndsWithinTheLimitsOfAConfigurationDownload) {
    constexpr int kTrials = 3;
    const HttpLimits limits = HttpLimits::ConfigFile();
    HttpClient client(test::NetworkFaults::ClientOptions());
    std::vector<std::unique_ptr<test::NetworkFaults>> servers;
    std::vector<std::vector<std::shared_ptr<HttpRequest>>> requests;
    for (int trial = 0; trial < kTrials; ++trial) {
        servers.push_back(std::make_unique<test::NetworkFaults>());
        requests.emplace_back();
        for (const auto& fault : servers.back()->rows())
            requests.back().push_back(client.Get(fault.base + "AdsXML/config.xml", limits));
    }
    // Bounded only so that a client that never ends a request fails instead of hanging.
    for (int i = 0; i < 3000 && client.activeCount() > 0; ++i) client.Wait(20);
    EXPECT_EQ(client.activeCount(), 0u);

    const auto& rows = servers.front()->rows();
    for (size_t r = 0; r < rows.size(); ++r) {
        int failures = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            const auto& req = *requests[size_t(trial)][r];
            const std::string why = Misbehaviour(req, servers[size_t(trial)]->rows()[r], limits);
            EXPECT_EQ(why, "") << rows[r].name << ", trial " << trial;
            failures += !why.empty();
        }
        test::PrintProbeSummary("http: " + rows[r].name, kTrials, failures);
    }
    for (const auto& s : servers) {
        EXPECT_EQ(s->localHits.load(), 0);   // the local network was never reached
        EXPECT_EQ(s->certificateHits(), 0);  // nothing went over the untrusted connection
    }
}

// The figures themselves: a request refused before it starts took no time and held nothing;
// a completed one held exactly its body; a capped one never more than the cap.
TEST(HttpFaultProbe, ElapsedAndHeldBytesAreTheRequestsOwn) {
    auto refused = HttpClient(HttpClientOptions{}).Get("ftp://127.0.0.1/x");
    EXPECT_EQ(refused->elapsedMs(), 0);
    EXPECT_EQ(refused->peakBodyBytes(), 0u);

    test::LoopbackServer server;
    HttpClient client;
    HttpLimits quick;
    quick.totalTimeoutMs = 300;
    auto big = client.Get(server.Url("/picture"), HttpLimits::Picture());
    auto capped = client.Get(server.Url("/big"));
    auto stalled = client.Get(server.Url("/trickle"), quick);
    for (int i = 0; i < 1000 && client.activeCount() > 0; ++i) client.Wait(20);
    ASSERT_TRUE(big->ok()) << big->error();
    EXPECT_EQ(big->peakBodyBytes(), big->body().size());
    EXPECT_EQ(capped->errorKind(), HttpError::TooLarge);
    EXPECT_LE(capped->peakBodyBytes(), HttpLimits::kConfigFileBytes);
    ASSERT_EQ(stalled->errorKind(), HttpError::Timeout) << stalled->error();
    EXPECT_GE(stalled->elapsedMs(), 250);  // libcurl and this clock round apart
    EXPECT_LT(stalled->elapsedMs(), 30000);
}

}  // namespace
