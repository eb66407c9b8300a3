#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/DataFolder.h"
#include "tests/engine/platform/TempDir.h"

using namespace tf;

namespace {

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
    EXPECT_FALSE(DataFolder::SafeJoin("/data", std::string_view("a\0b", 3)));
    EXPECT_EQ(*DataFolder::SafeJoin("/data/", "f"), "/data/f");
    EXPECT_FALSE(DataFolder::SafeJoin("", "f"));
}

TEST(DataFolderPath, DefaultFollowsXdgThenHomeAndSetPathWins) {
    std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(DataFolder::DefaultPath(), "/xdg/data/triform");
    setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
    EXPECT_EQ(DataFolder::DefaultPath(), "/home/p/.local/share/triform");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataFolder::DefaultPath(), "/home/p/.local/share/triform");
    EXPECT_EQ(DataFolder::Path(), "/home/p/.local/share/triform");
    DataFolder::SetPath("/given");
    EXPECT_EQ(DataFolder::Path(), "/given");
    DataFolder::SetPath("");
    EXPECT_EQ(DataFolder::Path(), "/home/p/.local/share/triform");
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
    ASSERT_TRUE(DataFolder::AtomicWriteFile(path, std::string("a\0b", 3)));
    ASSERT_TRUE(DataFolder::ReadFile(path, back));
    EXPECT_EQ(back, std::string("a\0b", 3));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(AtomicWriteFile, FailureKeepsOldContentAndSaysWhere) {
    test::TempDir dir;
    std::string error;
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
    std::string out = "unchanged", error;
    EXPECT_FALSE(DataFolder::ReadFile(dir / "nope", out, &error));
    EXPECT_NE(error.find("nope"), std::string::npos);
    EXPECT_EQ(out, "unchanged");
    EXPECT_FALSE(DataFolder::ReadFile(dir.path(), out, &error));
    ASSERT_TRUE(DataFolder::AtomicWriteFile(dir / "f", std::string(100, 'a')));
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
    EXPECT_FALSE(DataFolder::EnsureDirectory(dir / "file", &error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}

}  // namespace
