/*
 * Runs the preference command in-process through RunPrefsCommand and checks its exit code,
 * standard output and error text. Code 0 means done, 1 means a well-formed request could not be
 * carried out, and 2 means the arguments were wrong. The tests work in temporary folders and open
 * PreferenceStore directly, either to see what the command left on disk or to play the part of a
 * running game.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/platform/PreferenceStore.h"
#include "engine/platform/PrefsCommand.h"
#include "tests/engine/platform/TempDir.h"

using namespace tf;

namespace {

struct Outcome {
    int code;
    std::string out, err;
};

// Both streams are new on each call, so an Outcome holds the text of that one run and nothing from
// earlier commands.
Outcome Prefs(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = RunPrefsCommand(args, out, err);
    return {code, out.str(), err.str()};
}

// The argument lists vary on purpose: the leading "prefs" word may be left out, and options may
// stand before the action as well as after its arguments.
TEST(PrefsCommand, SetThenGetAndListEveryType) {
    test::TempDir dir;
    const std::string d = dir / "player";
    EXPECT_EQ(Prefs({"prefs", "set", "Score", "1200", "--type", "int", "--data-dir", d}).code, 0);
    EXPECT_EQ(Prefs({"set", "Music", "0.5", "--type", "float", "--data-dir", d}).code, 0);
    EXPECT_EQ(Prefs({"--data-dir", d, "set", "ID_0", "ca-app\tx", "--type", "text"}).code, 0);
    // Overwrites the 1200 stored above, and shows that "-7" is taken as the value and not as an
    // option.
    EXPECT_EQ(Prefs({"set", "Score", "-7", "--type", "int", "--data-dir", d}).code, 0);

    Outcome get = Prefs({"prefs", "get", "Score", "--data-dir", d});
    EXPECT_EQ(get.code, 0) << get.err;
    EXPECT_EQ(get.out, "-7\n");
    EXPECT_EQ(Prefs({"get", "Music", "--data-dir", d}).out, "0.5\n");

    Outcome list = Prefs({"prefs", "list", "--data-dir", d});
    EXPECT_EQ(list.code, 0) << list.err;
    // Rows come out in key order, not in the order written. Tabs separate the three columns, so
    // the real tab inside the ID_0 value is printed as a backslash and a "t"; otherwise that row
    // would seem to have a fourth column.
    EXPECT_EQ(list.out, "ID_0\ttext\tca-app\\tx\nMusic\tfloat\t0.5\nScore\tint\t-7\n");

    // What the command wrote is what the game reads.
    auto store = PreferenceStore::Open(d);
    ASSERT_TRUE(store.store);
    EXPECT_EQ(store.store->GetInt("Score"), -7);
    // 0.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(store.store->GetFloat("Music"), 0.5f);
    EXPECT_EQ(store.store->GetString("ID_0"), "ca-app\tx");
}

TEST(PrefsCommand, BadUsageExitsTwoWithAReason) {
    test::TempDir dir;
    const std::string d = dir.path();
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"prefs"}, "missing action"},
        {{"prefs", "drop", "--data-dir", d}, "unknown action 'drop'"},
        {{"get", "--data-dir", d}, "'get' takes 1 argument"},
        {{"list", "extra", "--data-dir", d}, "'list' takes 0 arguments"},
        {{"set", "k", "1", "--data-dir", d}, "needs --type"},
        {{"set", "k", "1", "--type", "double", "--data-dir", d}, "unknown type 'double'"},
        {{"set", "k", "1.5", "--type", "int", "--data-dir", d}, "not a whole number"},
        {{"set", "k", "99999999999", "--type", "int", "--data-dir", d}, "out of the range"},
        {{"set", "k", "abc", "--type", "float", "--data-dir", d}, "not a finite number"},
        {{"set", "k", "inf", "--type", "float", "--data-dir", d}, "not a finite number"},
        {{"get", "k", "--type", "int", "--data-dir", d}, "only for 'set'"},
        {{"list", "--data-dir"}, "--data-dir needs a value"},
        {{"list", "--force", "--data-dir", d}, "unknown option '--force'"},
        {{"list", "--data-dir", ""}, "--data-dir: the data folder is empty"},
        {{"set", "k", "1", "--type", "int", "--data-dir", ""}, "the data folder is empty"},
        {{"list", "--data-dir", "--type"}, "'--type' looks like a flag"},
        {{"set", "k", "1", "--type", "int", "--data-dir", "/"}, "is the file-system root"},
    };
    for (const auto& c : cases) {
        Outcome r = Prefs(c.args);
        EXPECT_EQ(r.code, 2) << c.reason;
        // The reason is matched as a substring, so the wording around it may change without
        // breaking the table.
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
    // Several cases try to set "k" with one thing wrong, such as 99999999999, which is above the
    // 32-bit limit of 2147483647. The key must still be absent, so arguments are rejected before
    // anything is written.
    EXPECT_FALSE(PreferenceStore::Open(d).store->HasKey("k"));
}

TEST(PrefsCommand, FailuresExitOne) {
    test::TempDir dir;
    Outcome missingDir = Prefs({"list", "--data-dir", dir / "nobody"});
    EXPECT_EQ(missingDir.code, 1);
    EXPECT_NE(missingDir.err.find("does not exist"), std::string::npos) << missingDir.err;
    // Listing a folder that does not exist must not create it as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir / "nobody"));

    Outcome unset = Prefs({"get", "Nope", "--data-dir", dir.path()});
    EXPECT_EQ(unset.code, 1);
    EXPECT_NE(unset.err.find("'Nope' is not set"), std::string::npos) << unset.err;
}

// While one PreferenceStore is open on the folder, the command refuses reads as well as writes.
TEST(PrefsCommand, RefusesWhileAGameHoldsTheStore) {
    test::TempDir dir;
    auto game = PreferenceStore::Open(dir.path());
    ASSERT_TRUE(game.store);
    game.store->SetInt("Score", 10);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"list", "--data-dir", dir.path()},
             {"get", "Score", "--data-dir", dir.path()},
             {"set", "Score", "999999", "--type", "int", "--data-dir", dir.path()}}) {
        Outcome r = Prefs(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("open in a running game"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Closes the first store so that the folder can be opened again; the 10 read back shows that
    // the refused 999999 never reached it.
    game.store.reset();
    auto after = PreferenceStore::Open(dir.path());
    EXPECT_EQ(after.store->GetInt("Score"), 10);
}

}  // namespace
