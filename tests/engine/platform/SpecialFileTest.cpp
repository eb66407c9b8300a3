// Reads of the data folder take regular files only, under the caller's cap: a FIFO, a device or a
// folder in place of a file is refused at once with what it is, never waited on or read forever.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Settings.h"
#include "tests/engine/platform/Fifo.h"
#include "tests/engine/platform/TempDir.h"

using namespace tf;

namespace {

struct ReadCase {
    const char* label;
    // Makes the thing at `path` (or names another path); returns what to read.
    std::function<std::string(const std::string& path, std::unique_ptr<test::Fifo>& fifo)> make;
    size_t maxBytes;
    const char* says;  // in the error; empty when the read succeeds
};

TEST(ReadFile, OnlyRegularFilesUnderTheCapAreRead) {
    const ReadCase cases[] = {
        {"FIFO",
         [](const std::string& p, std::unique_ptr<test::Fifo>& fifo) {
             fifo = std::make_unique<test::Fifo>(p, "from a writer");
             return p;
         },
         4096, "is a FIFO, not a regular file"},
        {"character device", [](const std::string&, auto&) { return std::string("/dev/zero"); },
         size_t(64) << 20, "is a character device, not a regular file"},
        {"folder",
         [](const std::string& p, auto&) {
             std::filesystem::create_directory(p);
             return p;
         },
         4096, "is a folder, not a regular file"},
        {"sparse file over the cap",
         [](const std::string& p, auto&) {
             EXPECT_TRUE(DataFolder::AtomicWriteFile(p, ""));
             std::filesystem::resize_file(p, (size_t(64) << 20) + 1);
             return p;
         },
         size_t(64) << 20, "is larger than 67108864 bytes"},
        {"file at the cap",
         [](const std::string& p, auto&) {
             EXPECT_TRUE(DataFolder::AtomicWriteFile(p, std::string(4096, 'x')));
             return p;
         },
         4096, ""},
        {"system file that reports size 0",
         [](const std::string&, auto&) { return std::string("/proc/self/status"); }, 1 << 20, ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir dir;
        std::unique_ptr<test::Fifo> fifo;
        const std::string path = c.make(dir / "player.dat", fifo);
        std::string out = "unchanged", error;
        const bool ok = DataFolder::ReadFile(path, out, &error, c.maxBytes);
        if (*c.says == 0) {
            EXPECT_TRUE(ok) << error;
            EXPECT_FALSE(out.empty());
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, "'" + path + "' " + c.says);
            EXPECT_EQ(out, "unchanged");
        }
    }
}

TEST(Settings, AFifoAsThePlayersSettingsFileIsReportedAndSkipped) {
    test::TempDir content, data;
    ASSERT_TRUE(DataFolder::AtomicWriteFile(content / "settings.json", R"({"language": "en"})"));
    test::Fifo fifo(data / "settings.json", R"({"language": "de"})");
    LogCapture cap;
    const Settings s = Settings::Load(content.path(), data.path());
    EXPECT_EQ(s.language, "en");
    EXPECT_TRUE(cap.Has("settings: '" + data / "settings.json" + "' is a FIFO, not a regular file"))
        << (cap.Lines().empty() ? "" : cap.Lines()[0]);
}

}  // namespace
