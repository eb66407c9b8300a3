/*
 * Exercises the data folder functions against real files: joining names, choosing the default
 * path, writing and reading files, judging folder values, and clearing up leftovers. File tests
 * work in a temporary directory of their own and check both the returned result and what is left
 * on disk. Failing calls are also expected to explain themselves through an error text that names
 * the path or the reason. The path test changes process-wide environment variables and the folder
 * override, so it has to put them back before it ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/platform/DataFolder.h"
#include "tests/engine/platform/TempDir.h"

using namespace tf;

namespace {

// A leading dot or a space is fine, but a slash, a backslash or two dots in a row refuse the name
// wherever they stand, even in harmless-looking names such as "x..".
TEST(SafeJoin, RefusesNamesThatCouldLeaveTheFolder) {
    struct Case {
        const char* name;
        bool allowed;
    } cases[] = {
        {"player.dat", true}, {"img_3.png", true},    {".hidden", true},      {"a b", true},
        {"", false},          {".", false},           {"..", false},          {"../x", false},
        {"..x", false},       {"a/b", false},         {"/etc/passwd", false}, {"a\\b", false},
        {"x..", false},       {"sub/../../x", false},
    };
    for (const auto& c : cases) {
        auto joined = DataFolder::SafeJoin("/data", c.name);
        EXPECT_EQ(joined.has_value(), c.allowed) << "name '" << c.name << "'";
        if (joined) {
            EXPECT_EQ(*joined, std::string("/data/") + c.name);
        }
    }
    // The explicit length of 3 keeps the zero byte in the view; built from the plain literal it
    // would end after "a", which is an acceptable name.
    EXPECT_FALSE(DataFolder::SafeJoin("/data", std::string_view("a\0b", 3)));
    // A folder that already ends in a slash must not get a second one.
    EXPECT_EQ(*DataFolder::SafeJoin("/data/", "f"), "/data/f");
    EXPECT_FALSE(DataFolder::SafeJoin("", "f"));
}

TEST(DataFolderPath, DefaultFollowsXdgThenHomeAndSetPathWins) {
    // Copied into strings because setenv may invalidate the pointers getenv returned, and a null
    // from getenv cannot initialise a string.
    std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(DataFolder::DefaultPath(), "/xdg/data/triform");
    // A relative XDG_DATA_HOME is treated as if it were not set, so the path falls back to HOME.
    setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
    EXPECT_EQ(DataFolder::DefaultPath(), "/home/p/.local/share/triform");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataFolder::DefaultPath(), "/home/p/.local/share/triform");
    EXPECT_EQ(DataFolder::Path(), "/home/p/.local/share/triform");
    DataFolder::SetPath("/given");
    EXPECT_EQ(DataFolder::Path(), "/given");
    // An empty path removes the override instead of becoming the folder, so the default applies
    // again.
    DataFolder::SetPath("");
    EXPECT_EQ(DataFolder::Path(), "/home/p/.local/share/triform");
    // The environment belongs to the whole process, and later tests would see the made-up values.
    // An empty saved value stands for a variable that was not set, so it is removed.
    if (oldXdg.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    setenv("HOME", oldHome.c_str(), 1);
}

TEST(AtomicWriteFile, ReplacesWholeFileAndLeavesNoTemporaries) {
    test::TempDir dir;
    std::string path = dir / "record.bin";
    std::string big(300000, 'x');
    ASSERT_TRUE(DataFolder::AtomicWriteFile(path, "first"));
    ASSERT_TRUE(DataFolder::AtomicWriteFile(path, big));
    std::string back;
    ASSERT_TRUE(DataFolder::ReadFile(path, back));
    EXPECT_EQ(back, big);
    // Three bytes replace 300000, so any tail of the old content would show, and the zero byte
    // shows that length, not a terminator, decides what is stored.
    ASSERT_TRUE(DataFolder::AtomicWriteFile(path, std::string("a\0b", 3)));
    ASSERT_TRUE(DataFolder::ReadFile(path, back));
    EXPECT_EQ(back, std::string("a\0b", 3));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    // Three writes went to one name, so any second entry would be a temporary left behind.
    EXPECT_EQ(files, 1);
}

TEST(AtomicWriteFile, FailureKeepsOldContentAndSaysWhere) {
    test::TempDir dir;
    std::string error;
    // The parent folders do not exist, and the write is expected to fail rather than create them.
    EXPECT_FALSE(DataFolder::AtomicWriteFile(dir / "missing/sub/f", "x", &error));
    EXPECT_NE(error.find(dir / "missing/sub/f"), std::string::npos) << error;
    // A folder in the way of the rename: the write fails and the folder stays.
    ASSERT_EQ(mkdir((dir / "taken").c_str(), 0755), 0);
    ASSERT_TRUE(DataFolder::AtomicWriteFile(dir / "taken/keep", "old"));
    EXPECT_FALSE(DataFolder::AtomicWriteFile(dir / "taken", "new", &error));
    std::string back;
    ASSERT_TRUE(DataFolder::ReadFile(dir / "taken/keep", back));
    EXPECT_EQ(back, "old");
}

TEST(ReadFile, ReportsMissingFolderAndOversizedFiles) {
    test::TempDir dir;
    // Prefilled so that the check after the failed read can tell that the output was left alone.
    std::string out = "unchanged", error;
    EXPECT_FALSE(DataFolder::ReadFile(dir / "nope", out, &error));
    EXPECT_NE(error.find("nope"), std::string::npos);
    EXPECT_EQ(out, "unchanged");
    EXPECT_FALSE(DataFolder::ReadFile(dir.path(), out, &error));
    ASSERT_TRUE(DataFolder::AtomicWriteFile(dir / "f", std::string(100, 'a')));
    // The size limit is inclusive: a file of 100 bytes is refused at 99 and read at 100.
    EXPECT_FALSE(DataFolder::ReadFile(dir / "f", out, &error, 99));
    EXPECT_TRUE(DataFolder::ReadFile(dir / "f", out, &error, 100));
    EXPECT_EQ(out.size(), 100u);
}

TEST(EnsureDirectory, CreatesParentsAndRefusesFiles) {
    test::TempDir dir;
    EXPECT_TRUE(DataFolder::EnsureDirectory(dir / "a/b/c"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
    ASSERT_TRUE(DataFolder::AtomicWriteFile(dir / "file", "x"));
    std::string error;
    // The path exists but is a regular file, which must not pass for a directory.
    EXPECT_FALSE(DataFolder::EnsureDirectory(dir / "file", &error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}

// A value given for the data folder that would write somewhere the player did not mean.
TEST(DataFolderValue, RefusesEmptyFlagsAndTheRoot) {
    test::TempDir dir;
    struct Case {
        std::string value;
        const char* why;  // empty: accepted
    } cases[] = {
        {"", "the data folder is empty"},
        {"--headless", "'--headless' looks like a flag, not a folder"},
        {"-x", "write ./-x for a folder of that name"},
        {"/", "'/' is the file-system root"},
        {"//", "is the file-system root"},
        {"/tmp/..", "is the file-system root"},
        {"/./", "is the file-system root"},
        {"./-x", ""},
        {"data", ""},
        {dir / "new/sub", ""},
        {dir.path(), ""},
    };
    for (const Case& c : cases) {
        const std::string why = DataFolder::WhyNotADataFolder(c.value);
        // Accepted rows need their own exact comparison, because searching for an empty string
        // succeeds in any message and would hide a refusal.
        if (*c.why == '\0') {
            EXPECT_EQ(why, "") << "'" << c.value << "'";
        } else {
            // Rows give only a fragment of the message, so the wording around it may change
            // without breaking the test.
            EXPECT_NE(why.find(c.why), std::string::npos) << "'" << c.value << "': " << why;
        }
    }
    // A link to the root is the root.
    std::filesystem::create_directory_symlink("/", dir / "root");
    // The spelling of this path gives nothing away, so the check has to resolve links.
    EXPECT_NE(DataFolder::WhyNotADataFolder(dir / "root").find("file-system root"),
              std::string::npos);
}

// Temporaries a killed writer left: those of processes that are gone (and of this process's id,
// which an earlier process had) are removed; a live process's, and anything else, stay.
TEST(StaleTemporaries, ThoseOfGoneProcessesAreRemoved) {
    test::TempDir dir;
    // A child that has exited supplies a process id that really was in use and is now gone.
    const pid_t child = fork();
    // _exit skips the exit handlers and stream flushing that the child inherited from the test
    // program.
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    // Until it is waited for, an exited child remains as a zombie and its id still exists.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child), self = std::to_string(getpid());
    // A removable name is a file name, ".tmp-", a process id, a dash and a number.
    const std::set<std::string> removed{
        "player.dat.tmp-" + gone + "-0",
        "player.dat.tmp-" + gone + "-17",
        "settings.json.tmp-" + gone + "-3",
        "player.dat.tmp-" + self + "-2",
    };
    // Apart from the entry for process 1, each name breaks the pattern in one way: no number, an
    // empty or non-numeric one, a negative id, nothing before ".tmp-", or no id at all.
    const std::set<std::string> kept{
        "player.dat",
        "player.dat.tmp-1-4",  // process 1 is alive
        "player.dat.tmp-" + gone,
        "player.dat.tmp-" + gone + "-",
        "player.dat.tmp-" + gone + "-x",
        "player.dat.tmp--3-1",
        ".tmp-" + gone + "-1",
        "notes.tmp",
    };
    for (const auto& set : {removed, kept})
        for (const std::string& name : set) std::ofstream(dir / name) << "x";
    // The name fits the pattern and the process is gone, yet a directory must survive the sweep.
    std::filesystem::create_directory(dir / ("cache.tmp-" + gone + "-9"));  // not a file

    EXPECT_EQ(DataFolder::RemoveStaleTemporaries(dir.path()), int(removed.size()));
    std::set<std::string> left;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        left.insert(e.path().filename().string());
    std::set<std::string> expected = kept;
    expected.insert("cache.tmp-" + gone + "-9");
    EXPECT_EQ(left, expected);
    // A second sweep finds nothing more, and a missing folder counts as zero removals.
    EXPECT_EQ(DataFolder::RemoveStaleTemporaries(dir.path()), 0);
    EXPECT_EQ(DataFolder::RemoveStaleTemporaries(dir / "missing"), 0);
}

TEST(KeepAside, RenamesWithTheTimeAndNeverOverwritesAnEarlierOne) {
    test::TempDir dir;
    std::set<std::string> asides;
    // The rounds follow each other so quickly that their times can be equal, so the time alone
    // cannot keep the names apart.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(DataFolder::AtomicWriteFile(dir / "player.dat", std::to_string(i)));
        std::string aside, error;
        ASSERT_TRUE(DataFolder::KeepAside(dir / "player.dat", &aside, &error)) << error;
        // rfind with position 0 matches only at the start, which makes this a prefix test.
        EXPECT_EQ(aside.rfind(dir / "player.dat.corrupt-", 0), 0u) << aside;
        std::string back;
        ASSERT_TRUE(DataFolder::ReadFile(aside, back));
        EXPECT_EQ(back, std::to_string(i));
        asides.insert(aside);
    }
    // A set drops duplicates, so three entries mean three different names.
    EXPECT_EQ(asides.size(), 3u);
    // The file was moved, not copied, so the next attempt has no source and must fail, naming the
    // file.
    EXPECT_FALSE(DataFolder::FileExists(dir / "player.dat"));
    std::string error;
    EXPECT_FALSE(DataFolder::KeepAside(dir / "player.dat", nullptr, &error));
    EXPECT_NE(error.find("player.dat"), std::string::npos) << error;
}

}  // namespace
