// An analytics client on a clock the test turns by hand (real time for the schedule, the wall
// clock for the events' times), with the loopback collector as its service. Uploads are waited
// for in the tick that starts them, so each test is a fixed sequence of ticks.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/kits/AnalyticsClient.h"
#include "tools/collector/Collector.h"

namespace tf::test {

constexpr double kWallStart = 1766543210.5;

// A loopback port with nothing listening on it.
inline int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

class AnalyticsTest : public ::testing::Test {
protected:
    LogCapture log;
    std::unique_ptr<tools::Collector> collector;
    std::unique_ptr<AnalyticsClient> client;
    double wall = kWallStart;
    double now = 0;
    bool consent = true;

    void SetUp() override {
        std::string error;
        collector = tools::Collector::Start({}, &error);
        ASSERT_TRUE(collector) << error;
    }

    AnalyticsClientOptions Options(const std::string& endpoint) {
        AnalyticsClientOptions o;
        o.endpoint = endpoint;
        o.wallClock = [this] { return wall; };
        o.waitForUploads = true;
        return o;
    }
    AnalyticsClient& Make(AnalyticsClientOptions o) {
        client = std::make_unique<AnalyticsClient>(std::move(o));
        client->SetConsent([this] { return consent; });
        client->Tick(now);  // the schedule starts here
        return *client;
    }
    AnalyticsClient& Make() { return Make(Options(collector->Url())); }

    // The delays between tries after each failure (2, 4 ... 64, 64 s), and the two events
    // kept meanwhile.
    void ExpectBackoff(AnalyticsClient& c, const char* logged) {
        const double expected[] = {2, 4, 8, 16, 32, 64, 64};
        RunTo(10);
        double last = 10;
        for (double delay : expected) {
            SCOPED_TRACE(delay);
            EXPECT_EQ(c.nextUploadAt() - last, delay);
            last = c.nextUploadAt();
            RunTo(last - 0.5);
            const int failures = c.consecutiveFailures();
            RunTo(last);
            EXPECT_EQ(c.consecutiveFailures(), failures + 1);
            EXPECT_EQ(c.queue().count(), 2u);
        }
        EXPECT_GT(log.CountContaining(logged), 0) << ::testing::PrintToString(log.Lines());
    }

    // Advances real time to `t`, ticking every 0.5 s as frames would.
    void RunTo(double t) {
        while (now + 0.5 <= t + 1e-9) {
            now += 0.5;
            client->Tick(now);
        }
    }
};

}  // namespace tf::test
