// The executable as a player or a script starts it: a command line that cannot work ends with
// exit code 2 and one clear line on stderr, before anything runs; nothing is written that the
// command line asked for and could not get.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/GameProcess.h"

namespace {

namespace fs = std::filesystem;

// What one run of the executable left behind. exitCode starts at -1, the value
// triform::test::RunGame also gives for a game that did not exit normally, so neither can pass for
// a 0 or a 2.
struct Outcome {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

// Runs the game with dir as its working folder, so a bare name in args such as "bad.json" means
// the file in dir. The shared helper waits for the child to end, so output.txt is complete when it
// is read, and it truncates that file at each start, so the text is this run's alone.
Outcome RunGame(const std::vector<std::string>& args, const fs::path& dir) {
    const fs::path out = dir / "output.txt";
    Outcome o;
    o.exitCode = triform::test::RunGame({.args = args, .output = out, .folder = dir});
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    o.output = text.str();
    return o;
}

// One command line and what must come of it. says is searched for anywhere in the output, so it
// can stop before a part that varies, as "no scene 'Nowhere' in " does before the folder.
struct ExitCase {
    const char* label;
    std::vector<std::string> args;  // after --data-dir data --content CONTENT
    int exitCode;
    std::string says;     // a part of the output
    std::string notMade;  // a file that must not exist afterwards
};

// Each case starts its own process, and all of them share one scratch folder, named by this
// process's id so that test runs at the same time keep apart.
TEST(ExitCodes, ACommandLineThatCannotWorkExitsTwoAndSaysWhy) {
    const fs::path dir = fs::temp_directory_path() / ("triform-exit-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the files are fully
    // written before a game starts. bad.json breaks off after a comma, while list.json is valid
    // JSON of the wrong kind, which separates the two settings messages.
    std::ofstream(dir / "bad.json") << "{\"language\": \"en\",";
    std::ofstream(dir / "list.json") << "[1, 2]";
    std::ofstream(dir / "good.json") << "{\"language\": \"de\"}";
    std::ofstream(dir / "bad-timeline.json") << R"({"actions": [{"frame": 1, "action": "jump"}]})";

    // The last case is the counterpart: it must exit with 0, which shows that the shared arguments
    // work and that the 2 of the others comes from their own arguments.
    const ExitCase cases[] = {
        {"headless screenshot",
         {"--headless", "--screenshot", "x.png", "--frames", "10"},
         2,
         "triform: --screenshot needs a rendered frame and --headless renders none",
         "x.png"},
        {"autoplay of no level",
         {"--headless", "--frames", "1", "--autoplay", "Survival:x"},
         2,
         "triform: --autoplay: the level is a number from 1, got 'x'",
         ""},
        {"settings file missing",
         {"--headless", "--frames", "1", "--settings", "none.json"},
         2,
         "triform: --settings: 'none.json': no such file",
         ""},
        {"settings file not JSON",
         {"--headless", "--frames", "1", "--settings", "bad.json"},
         2,
         "triform: --settings: bad.json is not valid JSON",
         ""},
        {"settings file not an object",
         {"--headless", "--frames", "1", "--settings", "list.json"},
         2,
         "triform: --settings: list.json must hold an object of settings",
         ""},
        {"unknown scene",
         {"--headless", "--frames", "1", "--scene", "Nowhere"},
         2,
         "triform: --scene: no scene 'Nowhere' in ",
         ""},
        {"timeline missing",
         {"--headless", "--frames", "1", "--input", "none.json"},
         2,
         "triform: --input: none.json: cannot open input timeline",
         ""},
        {"timeline malformed",
         {"--headless", "--frames", "1", "--input", "bad-timeline.json"},
         2,
         "triform: --input: bad-timeline.json: actions[0]: unknown action 'jump'",
         ""},
        {"log where none can be written",
         {"--headless", "--frames", "1", "--log", "no/such/dir/log.txt"},
         2,
         "triform: --log: cannot write 'no/such/dir/log.txt'",
         ""},
        {"data folder that looks like a flag",
         {"--data-dir", "--headless", "--frames", "1"},
         2,
         "triform: --data-dir: '--headless' looks like a flag, not a folder",
         "--headless"},
        {"empty data folder",
         {"--headless", "--frames", "1", "--data-dir", ""},
         2,
         "triform: --data-dir: the data folder is empty",
         ""},
        {"good settings",
         {"--headless", "--frames", "2", "--settings", "good.json"},
         0,
         "headless: frames=2 ",
         ""},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The case's arguments go after these, so a case may give --data-dir a second time. Two
        // do, and expect the message about their own value, not the one set here.
        std::vector<std::string> args{"--data-dir", (dir / "data").string(), "--content",
                                      TRIFORM_CONTENT_DIR};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = RunGame(args, dir);
        EXPECT_EQ(o.exitCode, c.exitCode) << o.output;
        EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
        // An empty notMade has to be skipped: dir / "" still names the scratch folder, which
        // exists, so the check would fail.
        if (!c.notMade.empty()) {
            EXPECT_FALSE(fs::exists(dir / c.notMade));
        }
    }
    // A content folder that is not there is named as such.
    const Outcome o = RunGame({"--headless", "--frames", "1", "--content", "nothing-here",
                               "--data-dir", (dir / "data").string()},
                              dir);
    EXPECT_EQ(o.exitCode, 2) << o.output;
    EXPECT_NE(o.output.find("triform: --content: 'nothing-here' is not a folder"),
              std::string::npos)
        << o.output;
    // The checks above are all EXPECTs, which let the test go on, so the folder is removed after a
    // failed case too.
    fs::remove_all(dir);
}

}  // namespace
