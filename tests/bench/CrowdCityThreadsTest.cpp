// The crowd-city runner counts the same work on one thread and on many: its parallel phases
// apply their results in agent and projectile order.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Runs the benchmark as a child process, takes the JSON that follows "RESULT " in its output, and
// requires the counters of 2- and 8-thread runs to equal those of a one-thread run with the same
// arguments. RunBench hands the exit status and JSON to the tests. Each parameterised case
// measures its own baseline, so cases share no state.
struct BenchRun {
    // Stays -1 when popen fails; otherwise the wait status from pclose, 0 only for a normal exit
    // with code 0.
    int status = -1;
    // Null without a RESULT line, discarded when the text does not parse; is_object() is false for
    // both.
    nlohmann::json result;
};

BenchRun RunBench(const std::string& args) {
    BenchRun r;
    const std::string cmd = std::string(CROWD_CITY_BENCH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string out;
    char buf[4096];
    while (size_t got = fread(buf, 1, sizeof buf, p)) out.append(buf, got);
    r.status = pclose(p);
    const size_t at = out.find("RESULT ");
    if (at != std::string::npos) {
        const size_t end = out.find('\n', at);
        // The false makes a parse error return a discarded value instead of throwing. Without a
        // newline, end is npos and substr takes the rest.
        r.result = nlohmann::json::parse(out.substr(at + 7, end - at - 7), nullptr, false);
    }
    return r;
}

struct Case {
    const char* name;
    const char* args;
};

class CrowdCityThreads : public ::testing::TestWithParam<Case> {};

TEST_P(CrowdCityThreads, CountersMatchTheSingleThreadRun) {
    const std::string args = std::string(GetParam().args) + " --frames=240 --warmup=30";
    const BenchRun one = RunBench(args + " --threads=1");
    ASSERT_EQ(one.status, 0);
    ASSERT_TRUE(one.result.is_object());
    EXPECT_EQ(one.result["threads"], 1);
    const nlohmann::json& c1 = one.result["counters_measured"];
    // The case must do the work it compares: moves, hits and respawns.
    ASSERT_GT(c1["moves"].get<long>(), 0);
    ASSERT_GT(c1["proj_hits"].get<long>() + c1["proj_expired"].get<long>(), 0);
    for (int threads : {2, 8}) {
        const BenchRun many = RunBench(args + " --threads=" + std::to_string(threads));
        ASSERT_EQ(many.status, 0) << threads;
        ASSERT_TRUE(many.result.is_object()) << threads;
        EXPECT_EQ(many.result["threads"], threads);
        // Compares the whole JSON object, so a counter added to it is covered too.
        EXPECT_EQ(many.result["counters_measured"], c1) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(CrowdCity, CrowdCityThreads,
                         ::testing::Values(Case{"SmallCrowd", "--n=60"}, Case{"Crowd", "--n=400"},
                                           Case{"Teleport", "--n=400 --mode=teleport"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrowdCityThreadsOption, BadCountsAreRefused) {
    // The option goes last, so the bare "--threads" has no value after it.
    for (const char* bad : {"--threads=0", "--threads=-2", "--threads"})
        EXPECT_NE(RunBench(std::string("--n=10 --frames=1 ") + bad).status, 0) << bad;
}

}  // namespace
