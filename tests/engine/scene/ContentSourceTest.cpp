// A content folder serves regular files only, each under the cap of its kind: a FIFO or a device
// in place of a content file is refused with what it is, and an oversized file is not read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/scene/ContentSource.h"
#include "tests/engine/platform/Fifo.h"
#include "tests/engine/platform/TempDir.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// Makes a file of any size without writing its contents: one byte is written, and resizing extends
// the file with zeros that need no disk space where the file system has sparse files. The
// temporary stream closes at the end of its statement, so the byte is in the file before the
// resize.
void SparseFile(const std::string& path, size_t size) {
    std::ofstream(path).put('{');
    fs::resize_file(path, size);
}

struct ContentCase {
    const char* label;
    const char* rel;
    // Fills the path with whatever the case needs. A FIFO is handed back through the second
    // argument, so that it outlives this call and is still there during the read.
    std::function<void(const std::string& path, std::unique_ptr<test::Fifo>& fifo)> make;
    const char* says;  // after "<display path>: "; empty when the read succeeds
};

// Each cap is tried at one byte too many, and the text cap also at its exact size, which must
// still be read: 16777216 bytes pass, 16777217 do not.
TEST(DirectoryContent, ServesRegularFilesUnderTheirKindsCap) {
    const ContentCase cases[] = {
        {"FIFO as a scene", "scenes/Level.json",
         [](const std::string& p, auto& fifo) { fifo = std::make_unique<test::Fifo>(p, "{}"); },
         "a FIFO, not a regular file"},
        {"link to a device", "fonts/DejaVuSans.ttf",
         [](const std::string& p, auto&) { fs::create_symlink("/dev/zero", p); },
         "a character device, not a regular file"},
        {"scene over the text cap", "scenes/Big.json",
         [](const std::string& p, auto&) { SparseFile(p, ContentSource::kMaxTextBytes + 1); },
         "larger than 16777216 bytes"},
        {"font over the font cap", "fonts/Big.ttf",
         [](const std::string& p, auto&) { SparseFile(p, ContentSource::kMaxFontBytes + 1); },
         "larger than 33554432 bytes"},
        {"sound over the file cap", "audio/Big.wav",
         [](const std::string& p, auto&) { SparseFile(p, ContentSource::kMaxFileBytes + 1); },
         "larger than 67108864 bytes"},
        {"missing file", "scenes/None.json", [](const std::string&, auto&) {}, "file not found"},
        {"scene at the text cap", "scenes/Full.json",
         [](const std::string& p, auto&) { SparseFile(p, ContentSource::kMaxTextBytes); }, ""},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir dir;
        for (const char* sub : {"scenes", "fonts", "audio"}) fs::create_directory(dir / sub);
        // Declared after dir and so destroyed before it, while the folder still exists.
        std::unique_ptr<test::Fifo> fifo;
        c.make(dir / c.rel, fifo);
        const auto content = DirectoryContent(dir.path());
        std::string out, error;
        const bool ok = content->Read(c.rel, out, error);
        if (*c.says == 0) {
            EXPECT_TRUE(ok) << error;
            // The text cap can stand here because just one case succeeds, the scene of exactly
            // that size. Another successful case would need its own size.
            EXPECT_EQ(out.size(), ContentSource::kMaxTextBytes);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, dir / c.rel + ": " + c.says);
        }
    }
}

TEST(MemoryContent, KeepsTheSameCapsAsAFolder) {
    const auto content =
        MemoryContent({{"scenes/Big.json", std::string(ContentSource::kMaxTextBytes + 1, ' ')},
                       {"scenes/Small.json", "{}"}});
    std::string out, error;
    EXPECT_FALSE(content->Read("scenes/Big.json", out, error));
    // No display name was given to MemoryContent, so messages start with "memory".
    EXPECT_EQ(error, "memory/scenes/Big.json: larger than 16777216 bytes");
    EXPECT_TRUE(content->Read("scenes/Small.json", out, error));
    EXPECT_EQ(out, "{}");
}

}  // namespace
}  // namespace tf
