// The player record under SIGKILL: a writer saves record after record and is killed at random
// moments; after each kill the folder holds the last acknowledged record or the one in flight,
// whole, and the temporaries a killed save leaves are removed by the next start. The number of
// kills and of writer / killer pairs are build parameters: a few dozen in the normal suite, ten
// thousand in the long run.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/DataFolder.h"
#include "game/persist/SaveSystem.h"
#include "tests/ProbeSummary.h"
#include "tests/engine/platform/KillTrials.h"
#include "tests/engine/platform/TempDir.h"

#ifndef TRIFORM_RECORD_KILLS
#define TRIFORM_RECORD_KILLS 40
#endif
#ifndef TRIFORM_KILL_PAIRS
#define TRIFORM_KILL_PAIRS 1
#endif

namespace game::test {
namespace {

namespace fs = std::filesystem;

PlayerData RecordOf(int64_t n) {
    return PlayerData{int32_t(n), int32_t(n % 97), int32_t(n * 3), float(n % 1000) + 0.5f};
}

TEST(PlayerRecordCrashChild, SavesAndAcknowledgesUntilKilled) {
    const auto args = tf::test::KillWriterArgsFromEnv();
    if (!args) GTEST_SKIP() << "run by AKilledSaveLeavesTheOldOrTheNewRecord";
    tf::DataFolder::SetPath(args->dir);
    for (int64_t n = args->first;; ++n) {
        if (!SaveSystem::SavePlayer(RecordOf(n))) _exit(4);
        if (!tf::test::Acknowledge(*args, n)) _exit(5);
    }
}

TEST(PlayerRecordCrash, AKilledSaveLeavesTheOldOrTheNewRecord) {
    tf::test::TempDir root;
    tf::test::KillTrialPlan plan;
    plan.trials = TRIFORM_RECORD_KILLS;
    plan.pairs = TRIFORM_KILL_PAIRS;
    plan.seed = 20261224;
    plan.maxAcks = 12;
    plan.childTest = "PlayerRecordCrashChild.SavesAndAcknowledgesUntilKilled";
    // Per pair, the records the folder may hold: the last acknowledged one and every save that
    // was in flight at a kill since (a trial killed before its first acknowledgement may follow
    // one whose last save completed unacknowledged).
    std::vector<std::vector<int64_t>> possible(size_t(plan.pairs));
    std::vector<char> anySaved(size_t(plan.pairs), 0);
    const auto result =
        tf::test::RunKillTrials(plan, root.path(), [&](const tf::test::KillTrial& t) {
            std::vector<int64_t>& may = possible[size_t(t.pair)];
            if (!t.acked.empty()) may = {t.acked.back()};
            may.push_back(t.acked.empty() ? t.first : t.acked.back() + 1);
            if (!t.acked.empty()) anySaved[size_t(t.pair)] = 1;
            tf::DataFolder::RemoveStaleTemporaries(t.dir);
            int files = 0;
            for (const auto& e : fs::directory_iterator(t.dir)) {
                (void)e;
                ++files;
            }
            const std::string path = t.dir + "/player.dat";
            if (!tf::DataFolder::FileExists(path)) {
                if (!anySaved[size_t(t.pair)] && files == 0)
                    return std::string();  // nothing saved yet
                return std::string("the record is gone");
            }
            if (files != 1) return std::to_string(files - 1) + " files left beside the record";
            std::string bytes, error, problem;
            if (!tf::DataFolder::ReadFile(path, bytes, &error)) return error;
            const auto data = record::Decode(bytes, &problem);
            if (!data) return "a damaged record: " + problem;
            for (int64_t n : may)
                if (*data == RecordOf(n)) return std::string();
            std::string what = "record ";
            what += std::to_string(data->level);
            what += ", expected one of " + testing::PrintToString(may);
            return what;
        });
    tf::test::PrintProbeSummary("player record: SIGKILL during saves", result.trials,
                                result.failures);
    EXPECT_EQ(result.trials, plan.trials);
    EXPECT_EQ(result.failures, 0) << testing::PrintToString(result.firstFailures);
    EXPECT_GT(result.acks, plan.trials) << "too few saves to mean anything";
}

}  // namespace
}  // namespace game::test
