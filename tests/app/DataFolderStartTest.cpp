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

TEST(DataFolderStart, RemovesTheTemporariesOfKilledRuns) {
    const fs::path dir = fs::temp_directory_path() / ("triform-start-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    for (const std::string& name :
         {"player.dat.tmp-" + gone + "-0", "player.dat.tmp-" + gone + "-1",
          std::string("player.dat.tmp-1-0")})
        std::ofstream(dir / "data" / name) << "partial";

    const int code = triform::test::RunGame(
        {.args = {"--headless", "--frames", "1", "--data-dir", (dir / "data").string(), "--content",
                  TRIFORM_CONTENT_DIR, "--log", (dir / "log.txt").string()},
         .output = dir / "output.txt"});
    EXPECT_EQ(code, 0);
    std::ifstream in(dir / "log.txt");
    std::ostringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("Removed 2 temporary files that killed runs left in " +
                             (dir / "data").string()),
              std::string::npos)
        << log.str();
    EXPECT_FALSE(fs::exists(dir / "data" / ("player.dat.tmp-" + gone + "-0")));
    EXPECT_FALSE(fs::exists(dir / "data" / ("player.dat.tmp-" + gone + "-1")));
    EXPECT_TRUE(fs::exists(dir / "data" / "player.dat.tmp-1-0"));  // process 1 is alive
    fs::remove_all(dir);
}

}  // namespace
