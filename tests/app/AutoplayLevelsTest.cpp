// The bot through the executable on the levels that ask most of it, from a folder with every
// level open (as the playability report plays them), with fixed seeds: it fights the craft of
// Career 3 from the air within the level's time, and outlasts Survival's waves to its limit.
// Minutes of play each: labelled "autoplay" with the whole-catalogue run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/AutoplayLine.h"
#include "tests/app/GameProcess.h"

namespace triform::test {
namespace {

namespace fs = std::filesystem;

TEST(AutoplayLevels, FightsCareerThreesCraftFromTheAirAndOutlastsSurvival) {
    const fs::path dir =
        fs::temp_directory_path() / ("triform-autoplay-levels-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path open = dir / "open";
    for (const auto& [key, value] : {std::pair{"Lang", "1"},
                                     {"Policy", "2"},
                                     {"Tutorial", "1"},
                                     {"Career", "999"},
                                     {"Transport", "999"}})
        ASSERT_EQ(
            RunGame({{"prefs", "set", key, value, "--type", "int", "--data-dir", open.string()},
                     dir / "prefs.txt"}),
            0);
    struct Case {
        const char* level;
        const char* outcome;
        double minTime, maxTime;  // game seconds
    };
    const Case cases[] = {
        // Craft circle over every crossing round the start, out of sight from the street.
        {"Career:3", "\"won\"", 10, 180},
        {"Survival:1", "\"survived\"", 300, 310},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const fs::path folder = dir / "play";
        fs::remove_all(folder);
        fs::copy(open, folder, fs::copy_options::recursive);
        const fs::path out = dir / "out.txt";
        ASSERT_EQ(RunGame({{"--headless", "--autoplay", c.level, "--seed", "5", "--data-dir",
                            folder.string()},
                           out}),
                  0);
        std::ifstream in(out);
        std::string line, all;
        for (std::string l; std::getline(in, l);) {
            all += l + "\n";
            if (l.rfind("AUTOPLAY ", 0) == 0) line = l;
        }
        ASSERT_FALSE(line.empty()) << all;
        EXPECT_EQ(Field(line, "outcome"), c.outcome) << line;
        const double t = std::stod(Field(line, "time_s"));
        EXPECT_GE(t, c.minTime) << line;
        EXPECT_LE(t, c.maxTime) << line;
        EXPECT_EQ(Field(line, "deaths"), "0") << line;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace triform::test
