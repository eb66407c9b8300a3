// The queue on disk: events survive a killed process and a restart, in the order logged; the
// queue keeps to its size by dropping the oldest first; a damaged file is moved aside; and the
// readiness check reports its result through the poster it was given.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/DataFolder.h"
#include "tests/engine/kits/AnalyticsFixture.h"
#include "tests/engine/platform/TempDir.h"

namespace tf::test {
namespace {

// The logging process the next test kills: this test binary itself, started again on this test
// alone with the data folder and the acknowledgement pipe in its environment. (A fork of the test
// process would carry the collector's threads, and with them locks that a child may find held.)
TEST(AnalyticsQueueChild, LogsAndAcknowledgesUntilKilled) {
    const char* dir = std::getenv("TRIFORM_ANALYTICS_CHILD_DIR");
    const char* fd = std::getenv("TRIFORM_ANALYTICS_CHILD_FD");
    if (!dir || !fd) GTEST_SKIP() << "run by TheQueueSurvivesAKillAndARestartAndIsSentAfterIt";
    const int acks = std::atoi(fd);
    AnalyticsClientOptions o;
    o.dataDir = dir;
    o.endpoint = "http://127.0.0.1:9/unused";  // no consent here: nothing is sent
    AnalyticsClient c(o);
    for (int64_t n = 0;; ++n) {
        if (!c.LogEvent("tick", {{"n", n}})) _exit(3);
        if (write(acks, &n, sizeof n) != sizeof n) _exit(4);
    }
}

TEST_F(AnalyticsTest, TheQueueSurvivesAKillAndARestartAndIsSentAfterIt) {
    TempDir data;
    constexpr int kEvents = 40;
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    // Everything the child needs is made before the fork: it only execs.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("TRIFORM_ANALYTICS_CHILD_DIR=" + data.path());
    env.push_back("TRIFORM_ANALYTICS_CHILD_FD=" + std::to_string(acks[1]));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=AnalyticsQueueChild.LogsAndAcknowledgesUntilKilled";
    char* argv[] = {self.data(), filter.data(), nullptr};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(acks[0]);
        execve(self.c_str(), argv, envp.data());
        _exit(127);
    }
    close(acks[1]);
    int64_t n = -1;
    for (int i = 0; i < kEvents; ++i) ASSERT_EQ(read(acks[0], &n, sizeof n), ssize_t(sizeof n));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(acks[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    // A new run: every acknowledged event is there, in order, and goes out once consent allows.
    AnalyticsClientOptions o = Options(collector->Url());
    o.dataDir = data.path();
    AnalyticsClient& c = Make(o);
    ASSERT_TRUE(c.queue().persistent());
    ASSERT_GE(c.queue().count(), size_t(kEvents));
    RunTo(20);  // a batch a tick from the 10 s mark on
    const auto lines = collector->Lines();
    ASSERT_GE(lines.size(), size_t(kEvents));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(nlohmann::json::parse(lines[i])["params"]["n"], i);
    EXPECT_EQ(c.queue().count(), 0u);
    client.reset();
    std::string error;
    auto reopened = AnalyticsQueue::Open(data.path(), &error);
    ASSERT_TRUE(reopened) << error;
    EXPECT_EQ(reopened->count(), 0u);  // delivered events do not come back
}

TEST_F(AnalyticsTest, UnsentEventsWaitInTheQueueForTheNextRun) {
    TempDir data;
    AnalyticsClientOptions o = Options("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/c");
    o.dataDir = data.path();
    Make(o);
    client->LogEvent("game_start");
    RunTo(10);  // no connection
    client.reset();
    o.endpoint = collector->Url();
    now = 0;
    AnalyticsClient& c = Make(o);
    EXPECT_EQ(c.queue().count(), 1u);
    RunTo(10);
    EXPECT_EQ(collector->Lines().size(), 1u);
}

TEST_F(AnalyticsTest, AFullQueueDropsTheOldestEventsFirst) {
    AnalyticsClientOptions o = Options(collector->Url());
    o.maxQueueBytes = 1000;
    consent = false;
    AnalyticsClient& c = Make(o);
    for (int i = 0; i < 100; ++i) c.LogEvent("tick", {{"n", int64_t(i)}});
    EXPECT_LE(c.queue().bytes(), 1000u);
    const auto rows = c.queue().Oldest(1000, 1 << 20);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(nlohmann::json::parse(rows.back().json)["params"]["n"], 99);
    const int first = nlohmann::json::parse(rows.front().json)["params"]["n"];
    EXPECT_EQ(first, 100 - int(rows.size()));  // what is left is the newest, without gaps
    EXPECT_TRUE(
        log.Has("analytics: the event queue is over 1000 bytes: dropped the 1 oldest events"));
}

TEST_F(AnalyticsTest, TheDefaultQueueSizeIs10MiB) {
    EXPECT_EQ(AnalyticsClientOptions{}.maxQueueBytes, size_t(10) << 20);
    AnalyticsClient c(AnalyticsClientOptions{});
    EXPECT_EQ(c.queue().maxBytes(), size_t(10) << 20);
}

TEST_F(AnalyticsTest, ADamagedQueueFileIsMovedAsideAndANewOneStarted) {
    TempDir data;
    {
        std::ofstream f(data / AnalyticsQueue::kFileName, std::ios::binary);
        f << std::string(8192, 'x');
    }
    std::string error;
    auto q = AnalyticsQueue::Open(data.path(), &error);
    ASSERT_TRUE(q) << error;
    EXPECT_TRUE(q->Push(1, "{}"));
    EXPECT_EQ(log.CountContaining("analytics: the event queue " + data / AnalyticsQueue::kFileName +
                                  " is damaged"),
              1);
    bool aside = false;
    for (const auto& e : std::filesystem::directory_iterator(data.path()))
        aside = aside || e.path().filename().string().rfind("analytics.sqlite.corrupt-", 0) == 0;
    EXPECT_TRUE(aside);
}

// --- readiness
// ------------------------------------------------------------------------------------

struct ReadinessCase {
    const char* endpoint;
    bool allowCleartext;
    bool unusableFolder;
    AnalyticsStatus expected;
};

TEST_F(AnalyticsTest, TheReadinessCheckReportsThroughThePosterWhatIsMissing) {
    TempDir data;
    const std::string notAFolder = data / "file";
    std::ofstream(notAFolder) << "x";
    const ReadinessCase cases[] = {
        {"https://collector.example/c", false, false, AnalyticsStatus::Available},
        {"http://127.0.0.1:9/c", false, false, AnalyticsStatus::Available},
        {"http://collector.example/c", true, false, AnalyticsStatus::Available},
        {"", false, false, AnalyticsStatus::NoEndpoint},
        {"http://collector.example/c", false, false, AnalyticsStatus::EndpointRefused},
        {"ftp://collector.example/c", false, false, AnalyticsStatus::EndpointRefused},
        {"https://collector.example/c", false, true, AnalyticsStatus::NoQueue},
    };
    for (const ReadinessCase& k : cases) {
        SCOPED_TRACE(k.endpoint);
        std::vector<std::function<void()>> posted;
        AnalyticsClientOptions o = Options(k.endpoint);
        o.allowCleartextHttp = k.allowCleartext;
        o.dataDir = k.unusableFolder ? notAFolder + "/sub" : data.path();
        o.post = [&posted](std::function<void()> work) { posted.push_back(std::move(work)); };
        AnalyticsClient c(o);
        int calls = 0;
        AnalyticsStatus got = AnalyticsStatus::UnavailableOther;
        c.CheckDependenciesAsync([&](AnalyticsStatus s) {
            ++calls;
            got = s;
        });
        c.WaitForChecks();
        EXPECT_EQ(calls, 0);  // not before the owner runs what was posted
        ASSERT_EQ(posted.size(), 1u);
        posted[0]();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, k.expected) << AnalyticsStatusName(got);
        // Events are kept whatever the check says (in memory when the folder cannot be used).
        EXPECT_TRUE(c.LogEvent("level_start", {{"level_name", std::string("Level0")}}));
    }
}

TEST_F(AnalyticsTest, ACheckCompletingAfterItsClientIsGoneIsDropped) {
    std::vector<std::function<void()>> posted;
    AnalyticsClientOptions o = Options(collector->Url());
    o.post = [&posted](std::function<void()> work) { posted.push_back(std::move(work)); };
    int calls = 0;
    {
        AnalyticsClient c(o);
        c.CheckDependenciesAsync([&](AnalyticsStatus) { ++calls; });
    }
    ASSERT_EQ(posted.size(), 1u);
    posted[0]();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tf::test
