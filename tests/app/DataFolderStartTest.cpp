// What a start of the game does to its data folder before anything runs: the temporaries that
// runs killed mid-write left there are removed, those of a live process stay.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/app/GameProcess.h"

namespace {

namespace fs = std::filesystem;

// The folder's own files, the promotion picture cache and the session files: each is written
// atomically, so each may hold what a killed write left.
TEST(DataFolderStart, RemovesTheTemporariesOfKilledRuns) {
    const fs::path dir = fs::temp_directory_path() / ("triform-start-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const struct {
        fs::path folder;
        std::string file;
    } places[] = {
        {dir / "data", "player.dat"},
        {dir / "data" / "promo_cache", "promo-0.png"},
        {dir / "data" / "replays", "session-20260101-000000.report.txt"},
    };
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    for (const auto& p : places) {
        fs::create_directories(p.folder);
        for (const std::string& name :
             {p.file + ".tmp-" + gone + "-0", p.file + ".tmp-" + gone + "-1", p.file + ".tmp-1-0"})
            std::ofstream(p.folder / name) << "partial";
    }

    const int code = triform::test::RunGame(
        {.args = {"--headless", "--frames", "1", "--data-dir", (dir / "data").string(), "--content",
                  TRIFORM_CONTENT_DIR, "--log", (dir / "log.txt").string()},
         .output = dir / "output.txt"});
    EXPECT_EQ(code, 0);
    std::ifstream in(dir / "log.txt");
    std::ostringstream log;
    log << in.rdbuf();
    for (const auto& p : places) {
        SCOPED_TRACE(p.folder);
        EXPECT_NE(log.str().find("Removed 2 temporary files that killed runs left in " +
                                 p.folder.string() + "\n"),
                  std::string::npos)
            << log.str();
        EXPECT_FALSE(fs::exists(p.folder / (p.file + ".tmp-" + gone + "-0")));
        EXPECT_FALSE(fs::exists(p.folder / (p.file + ".tmp-" + gone + "-1")));
        EXPECT_TRUE(fs::exists(p.folder / (p.file + ".tmp-1-0")));  // process 1 is alive
    }
    fs::remove_all(dir);
}

}  // namespace
