// What an event may be: its name, its parameters and their values, checked when it is logged;
// a refused event is logged with its reason and never stored.
#include <string>
#include <vector>

#include "tests/engine/kits/AnalyticsFixture.h"

namespace tf::test {
namespace {

// The tests run tables of names and parameters through LogEvent on a fresh client, where an empty
// reason means the event must be accepted. Each case is checked three ways: the returned bool, the
// queue's count and, for a refusal, the exact log line. The last test reads an accepted event back
// from the queue to pin down its stored JSON.
struct NameCase {
    const char* name;
    const char* why;  // empty: accepted
};

TEST_F(AnalyticsTest, EventNamesAreCheckedWhenLogged) {
    // 40 and 41 letters sit on either side of the limit. Both strings must outlive the table,
    // which keeps only pointers into them.
    const std::string forty(40, 'a');
    const std::string fortyOne(41, 'a');
    const NameCase cases[] = {
        {"level_start", ""},
        {"Score2x", ""},
        {forty.c_str(), ""},
        {"", "the name is empty"},
        {fortyOne.c_str(), "the name has 41 characters (at most 40)"},
        {"1level", "the name must start with a letter"},
        {"_level", "the name must start with a letter"},
        {"level-start", "the name may hold only letters, digits and underscores"},
        {"level start", "the name may hold only letters, digits and underscores"},
        {"niveau_\xc3\xa9", "the name may hold only letters, digits and underscores"},
        {"tf_boot", "the prefix 'tf_' is reserved"},
        {"client_ping", "the prefix 'client_' is reserved"},
    };
    AnalyticsClient& c = Make();
    size_t kept = 0;
    for (const NameCase& k : cases) {
        SCOPED_TRACE(k.name);
        const bool accepted = c.LogEvent(k.name);
        EXPECT_EQ(accepted, std::string(k.why).empty());
        if (accepted) {
            ++kept;
        } else {
            // For "tf_boot" the line is: analytics: event 'tf_boot' refused: the prefix 'tf_' is
            // reserved.
            EXPECT_TRUE(log.Has("analytics: event '" + std::string(k.name) + "' refused: " + k.why))
                << ::testing::PrintToString(log.Lines());
        }
        // No tick runs in this loop, so no upload empties the queue and a refused name must leave
        // the count as it was.
        EXPECT_EQ(c.queue().count(), kept);
    }
}

TEST_F(AnalyticsTest, ParametersAreCheckedWhenLogged) {
    std::vector<AnalyticsParam> twentyFive;
    // The names p0 to p24 differ, so only the number of parameters is tested, not the rule against
    // duplicates.
    for (int i = 0; i < 25; ++i) twentyFive.push_back({"p" + std::to_string(i), int64_t(i)});
    std::vector<AnalyticsParam> twentySix = twentyFive;
    twentySix.push_back({"p25", int64_t(25)});
    // These 200 bytes are accepted, which shows that the limit of 100 counts characters and not
    // bytes.
    std::string accented;  // 100 characters of two bytes each
    for (int i = 0; i < 100; ++i) accented += "\xc3\xa9";
    struct Case {
        std::vector<AnalyticsParam> params;
        const char* why;
    } cases[] = {
        {twentyFive, ""},
        {twentySix, "26 parameters (at most 25)"},
        {{{"level_name", std::string(100, 'x')}}, ""},
        {{{"level_name", accented}}, ""},
        {{{"level_name", std::string(101, 'x')}},
         "parameter 'level_name': the text has 101 characters (at most 100)"},
        {{{"level_name", std::string("\xff\xfe")}},
         "parameter 'level_name': the text is not valid UTF-8"},
        {{{"9lives", int64_t(9)}}, "parameter '9lives': the name must start with a letter"},
        {{{"Score", int64_t(1)}, {"Score", int64_t(2)}}, "parameter 'Score' is given twice"},
        {{{"ratio", 1.0 / 0.0}}, "parameter 'ratio': the number is not finite"},
    };
    AnalyticsClient& c = Make();
    for (auto& k : cases) {
        SCOPED_TRACE(k.why);
        // Taken afresh for each case, since accepted events from earlier cases stay in the queue.
        const size_t before = c.queue().count();
        EXPECT_EQ(c.LogEvent("level_success", k.params), std::string(k.why).empty());
        EXPECT_EQ(c.queue().count(), before + (std::string(k.why).empty() ? 1 : 0));
        if (*k.why) {
            // The log keeps lines from earlier cases, but the reasons in the table all differ, so
            // an old line cannot satisfy a later case.
            EXPECT_TRUE(log.Has("analytics: event 'level_success' refused: " + std::string(k.why)));
        }
    }
}

TEST_F(AnalyticsTest, AnEventIsStoredAsItsJsonWithTextAndNumbersAsLogged) {
    AnalyticsClient& c = Make();
    // The big value is 2 to the power 40, 1099511627776, which would not survive being cut to 32
    // bits.
    ASSERT_TRUE(c.LogEvent("level_success", {{"level_name", std::string("Transport3")},
                                             {"Score", int64_t(750)},
                                             {"ratio", 0.25},
                                             {"big", int64_t(1) << 40}}));
    const auto rows = c.queue().Oldest(10, 1 << 20);
    // Stops the test here if nothing was stored, because the checks below index the first row.
    ASSERT_EQ(rows.size(), 1u);
    // Parameters keep the order in which they were logged, and whole numbers are written without a
    // decimal point.
    EXPECT_EQ(rows[0].json,
              R"({"name":"level_success","params":{"level_name":"Transport3","Score":750,)"
              R"("ratio":0.25,"big":1099511627776},"ts":1766543210.5})");
    // The time is kept beside the JSON as well as in it, and equals the start value because this
    // test never moves the wall clock.
    EXPECT_DOUBLE_EQ(rows[0].ts, kWallStart);
}

}  // namespace
}  // namespace tf::test
