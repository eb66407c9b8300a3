// Every place the game writes a file, under a full disk (ENOSPC), a read-only file system
// (EROFS) and a failing disk (EIO) at each step it takes (create, write, flush to the disk,
// rename over the old file): the failure is said in an error line with the system's reason and
// the caller is told (never a success); the values in memory are kept, and once the fault clears
// the next write succeeds; what the file held before is still there, whole. The shipped game is
// booted for the session recording and the report of a failed run; the analytics queue (SQLite)
// takes the same faults through a faulty SQLite file layer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/CommandLine.h"
#include "app/Recording.h"
#include "app/SessionFiles.h"
#include "engine/core/FileWrite.h"
#include "engine/kits/AnalyticsQueue.h"
#include "engine/render/PngFile.h"
#include "game/ads/PromoCache.h"
#include "game/ads/Promo_Image.h"
#include "game/persist/SaveSystem.h"
#include "tests/ProbeSummary.h"
#include "tests/e2e/ShippedGame.h"
#include "tests/engine/platform/FaultyVfs.h"

namespace triform::e2e {
namespace {

using tf::WriteStep;

std::string BytesOf(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What each trial found wrong, for the failure message; empty when all is well.
struct Problems {
    std::vector<std::string> list;
    void Check(bool ok, const std::string& what) {
        if (!ok) list.push_back(what);
    }
};

struct Fault {
    WriteStep step;
    int error;
};

const Fault kFaults[] = {
    {WriteStep::Open, ENOSPC},   {WriteStep::Open, EROFS},   {WriteStep::Open, EIO},
    {WriteStep::Write, ENOSPC},  {WriteStep::Write, EROFS},  {WriteStep::Write, EIO},
    {WriteStep::Flush, ENOSPC},  {WriteStep::Flush, EROFS},  {WriteStep::Flush, EIO},
    {WriteStep::Rename, ENOSPC}, {WriteStep::Rename, EROFS}, {WriteStep::Rename, EIO},
};

std::string FaultName(const Fault& f) {
    return std::string(tf::WriteStepName(f.step)) + " " + std::strerror(f.error);
}

class WriteFaults : public ShippedGame {
protected:
    void TearDown() override {
        tf::SetWriteFault(std::nullopt);
        if (world) Shutdown();
        tf::Log::SetFile({});
        ShippedGame::TearDown();
    }

    std::optional<tf::app::GameWorld> game;
    tf::app::Options options;

    // The shipped game booted as the executable does with --record: the recording starts after
    // the world is assembled and before the first scene loads. False with the recorder's error.
    bool BootRecording(std::string* error) {
        tf::Random::InitState(0x5EEDull);
        world = std::make_unique<tf::World>();
        options = {};
        options.contentDir = TRIFORM_CONTENT_DIR;
        options.recordFile = (dir / "session.json").string();
        game.emplace(tf::app::AssembleGameWorld(*world, options));
        scripted = &game->scripted();
        const bool started =
            tf::app::StartSessionRecording(*world, *game, options, false, "test", error);
        std::string why;
        EXPECT_TRUE(tf::app::LoadFirstScene(*world, options, &why)) << why;
        return started;
    }
    void Shutdown() {
        tf::app::FinishSessionRecording(*world);
        world.reset();
        game.reset();
    }

    void Inject(const Fault& f, const std::string& pathPart) {
        tf::SetWriteFault(tf::WriteFault{f.step, f.error, pathPart});
    }

    // The error line of a fault: one at least, naming the system's reason.
    bool Reported(const Fault& f) const {
        for (const std::string& line : log.Lines(tf::LogLevel::Error))
            if (line.find(std::strerror(f.error)) != std::string::npos) return true;
        return false;
    }

    // No temporary of an atomic write is left in `folder`.
    static bool NoTemporaries(const fs::path& folder) {
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().find(".tmp-") != std::string::npos) return false;
        return true;
    }

    // One entry of `fails` per failed trial.
    void Report(const std::string& site, long long trials, const std::vector<std::string>& fails) {
        tf::test::PrintProbeSummary("write fault: " + site, trials, (long long)fails.size());
        EXPECT_TRUE(fails.empty()) << testing::PrintToString(fails);
    }
};

// The player record (an atomic replace through the data folder): the old record stays, the
// player's values stay in memory, the next save lands.
TEST_F(WriteFaults, PlayerRecord) {
    std::vector<std::string> fails;
    long long trials = 0;
    const fs::path file = dir / "player.dat";
    for (const Fault& f : kFaults) {
        ++trials;
        Problems p;
        const game::PlayerData old{2, 30, 5, 10.5f}, now{9, 80, 700, 42.25f};
        ASSERT_TRUE(game::SaveSystem::SavePlayer(old));
        const std::string before = BytesOf(file);
        log.Clear();
        Inject(f, "player.dat");
        game::PlayerData inMemory = now;
        p.Check(!game::SaveSystem::SavePlayer(inMemory), "the save says it succeeded");
        p.Check(Reported(f), "no error line with the reason");
        p.Check(log.CountContaining("Could not save the player record to " + file.string()) == 1,
                "the error line does not name the file");
        p.Check(BytesOf(file) == before, "the old record changed");
        p.Check(NoTemporaries(dir), "a temporary is left");
        p.Check(inMemory == now, "the values in memory changed");
        tf::SetWriteFault(std::nullopt);
        p.Check(game::SaveSystem::SavePlayer(inMemory), "the save after the fault fails");
        p.Check(game::SaveSystem::LoadPlayer() == std::optional(now), "the later save is lost");
        if (!p.list.empty()) fails.push_back(FaultName(f) + ": " + testing::PrintToString(p.list));
    }
    Report("player record", trials, fails);
}

// Pictures: the promotion picture cache (the game's own caller) and a screenshot-sized write.
TEST_F(WriteFaults, PromotionPictureCache) {
    std::vector<std::string> fails;
    long long trials = 0;
    tf::Texture picture;
    std::vector<uint8_t> rgba(64 * 32 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 7);
    picture.SetPixels(64, 32, rgba);
    tf::Texture older;
    older.SetPixels(8, 8, std::vector<uint8_t>(8 * 8 * 4, 200));
    const std::string name = "promo-0.png";
    const fs::path file = fs::path(game::PromoCache::Folder()) / name;
    for (const Fault& f : kFaults) {
        ++trials;
        Problems p;
        ASSERT_TRUE(game::Promo_Image::SaveTexture(older, name));
        const std::string before = BytesOf(file);
        log.Clear();
        Inject(f, name);
        p.Check(!game::Promo_Image::SaveTexture(picture, name), "the cache says it succeeded");
        p.Check(log.CountContaining("cannot cache promotion picture '" + name + "'") == 1 &&
                    log.CountContaining(std::strerror(f.error)) == 1,
                "no line with the name and the reason");
        p.Check(BytesOf(file) == before, "the old picture changed");
        p.Check(NoTemporaries(file.parent_path()), "a temporary is left");
        tf::SetWriteFault(std::nullopt);
        p.Check(game::Promo_Image::SaveTexture(picture, name), "the write after the fault fails");
        std::string error;
        auto read = tf::PngFile::Load(file.string(), &error);
        p.Check(read && read->width() == 64 && read->pixels() == rgba,
                "the later picture is not the one written: " + error);
        if (!p.list.empty()) fails.push_back(FaultName(f) + ": " + testing::PrintToString(p.list));
    }
    Report("promotion picture cache", trials, fails);
}

// The session recording: a stream written as the game runs. Its file is new (nothing before it
// to keep); what could not be written waits in memory and lands once the disk takes writes
// again, so the finished recording holds every frame.
TEST_F(WriteFaults, SessionRecording) {
    std::vector<std::string> fails;
    long long trials = 0;
    for (const Fault& f : kFaults) {
        if (f.step == WriteStep::Rename) continue;  // written in place, never renamed
        ++trials;
        Problems p;
        log.Clear();
        if (f.step == WriteStep::Open) Inject(f, "session.json");
        std::string error;
        const bool started = BootRecording(&error);
        if (f.step == WriteStep::Open) {
            p.Check(!started, "the recording says it started");
            p.Check(error.find(std::strerror(f.error)) != std::string::npos,
                    "the failure does not give the reason: " + error);
            tf::SetWriteFault(std::nullopt);
            Shutdown();
            p.Check(BootRecording(&error),
                    "the recording after the fault does not start: " + error);
            Step(5);
            p.Check(tf::app::FinishSessionRecording(*world), "the later recording fails");
        } else {
            ASSERT_TRUE(started) << error;
            auto* rec = tf::app::CurrentSessionRecorder();
            Step(10);
            Inject(f, "session.json");
            Step(120);
            bool finished = true;
            if (f.step == WriteStep::Flush) {
                // Flushed to the disk at the end: the end is where it fails.
                finished = tf::app::FinishSessionRecording(*world);
                p.Check(!finished, "the recording says it finished whole");
            } else {
                p.Check(rec->failing(), "the recorder does not know its file fails");
                tf::SetWriteFault(std::nullopt);
                Step(60);
                p.Check(!rec->failing(), "the recorder does not see the disk take writes again");
                p.Check(log.CountContaining("is written again") == 1, "no line says it recovered");
                finished = tf::app::FinishSessionRecording(*world);
                p.Check(finished, "the recording after the fault does not finish");
            }
            tf::SetWriteFault(std::nullopt);
            p.Check(Reported(f), "no error line with the reason");
            std::string why;
            auto read = tf::app::LoadRecording(options.recordFile, &why);
            p.Check(read.has_value(), "the recording cannot be read: " + why);
            if (read && f.step != WriteStep::Flush) {
                p.Check(!read->cut, "the recording is cut");
                p.Check(read->lastFrame == world->frameCount(),
                        "frames were lost: the recording ends at frame " +
                            std::to_string(read->lastFrame) + " of " +
                            std::to_string(world->frameCount()));
            }
        }
        Shutdown();
        fs::remove(dir / "session.json");
        if (!p.list.empty()) fails.push_back(FaultName(f) + ": " + testing::PrintToString(p.list));
    }
    Report("session recording", trials, fails);
}

// The report a failed run leaves beside its recording (replaced atomically): the failure is
// said and returned, an earlier report stays whole, the next report lands.
TEST_F(WriteFaults, FailedRunReport) {
    std::vector<std::string> fails;
    long long trials = 0;
    std::string error;
    ASSERT_TRUE(BootRecording(&error)) << error;
    const fs::path report = dir / "session.report.txt";
    for (const Fault& f : kFaults) {
        ++trials;
        Problems p;
        ASSERT_TRUE(tf::app::ReportSessionFailure("the first failure"));
        const std::string before = BytesOf(report);
        log.Clear();
        Inject(f, "session.report.txt");
        p.Check(!tf::app::ReportSessionFailure("the second failure"), "says it wrote the report");
        p.Check(Reported(f), "no error line with the reason");
        p.Check(BytesOf(report) == before, "the earlier report changed");
        p.Check(NoTemporaries(dir), "a temporary is left");
        tf::SetWriteFault(std::nullopt);
        p.Check(tf::app::ReportSessionFailure("the third failure"), "the later report fails");
        p.Check(BytesOf(report).find("the third failure") != std::string::npos,
                "the later report is not in the file");
        if (!p.list.empty()) fails.push_back(FaultName(f) + ": " + testing::PrintToString(p.list));
    }
    Shutdown();
    Report("failed-run report", trials, fails);
}

// The log file, a line at a time and never flushed to the disk on its own (a sync per line
// would cost every frame): a file that cannot be made is refused with the reason; lines that
// cannot be written are said once, wait, and are written when the disk takes them again.
TEST_F(WriteFaults, LogFile) {
    std::vector<std::string> fails;
    long long trials = 0;
    const fs::path file = dir / "run.log";
    for (const Fault& f : kFaults) {
        if (f.step != WriteStep::Open && f.step != WriteStep::Write) continue;
        ++trials;
        Problems p;
        log.Clear();
        if (f.step == WriteStep::Open) {
            Inject(f, "run.log");
            p.Check(!tf::Log::SetFile(file.string()), "the log file says it was made");
            p.Check(Reported(f), "no error line with the reason");
            tf::SetWriteFault(std::nullopt);
            p.Check(tf::Log::SetFile(file.string()), "the log file after the fault fails");
            tf::Log::Info("a line after the fault");
            p.Check(BytesOf(file).find("a line after the fault") != std::string::npos,
                    "the later line is not in the file");
        } else {
            ASSERT_TRUE(tf::Log::SetFile(file.string()));
            tf::Log::Info("a line before the fault");
            Inject(f, "run.log");
            tf::Log::Info("a line during the fault");
            tf::Log::Warning("another line during the fault");
            p.Check(Reported(f) && log.CountContaining("Log file: cannot write") == 1,
                    "the failure is not said once");
            tf::SetWriteFault(std::nullopt);
            tf::Log::Info("a line after the fault");
            const std::string text = BytesOf(file);
            for (const char* line :
                 {"a line before the fault", "a line during the fault",
                  "another line during the fault", "a line after the fault", "is written again"})
                p.Check(text.find(line) != std::string::npos,
                        std::string("the file lacks '") + line + "'");
        }
        tf::Log::SetFile({});
        fs::remove(file);
        if (!p.list.empty()) fails.push_back(FaultName(f) + ": " + testing::PrintToString(p.list));
    }
    Report("log file", trials, fails);
}

// The analytics queue is an SQLite file: the same faults through a faulty SQLite file layer.
// An event that cannot be stored is said and refused; those stored before are kept; the next
// event is stored once the disk takes writes.
TEST_F(WriteFaults, AnalyticsQueue) {
    using tf::test::Fault;
    const struct {
        const char* what;
        Fault fault;
    } cases[] = {
        {"write No space left on device", Fault::Write},
        {"write Read-only file system", Fault::ReadOnly},
        {"write Input/output error", Fault::WriteIo},
    };
    std::vector<std::string> fails;
    long long trials = 0;
    for (const auto& c : cases) {
        ++trials;
        Problems p;
        const fs::path folder = dir / "queue";
        fs::remove_all(folder);
        tf::test::FaultyVfs vfs;
        std::string error;
        {
            auto q = tf::AnalyticsQueue::Open(folder.string(), &error);
            ASSERT_TRUE(q) << error;
            ASSERT_TRUE(q->Push(1.0, R"({"event":"first"})"));
            log.Clear();
            vfs.Inject(c.fault);
            p.Check(!q->Push(2.0, R"({"event":"during"})"), "the queue says it stored the event");
            p.Check(log.CountContaining("analytics: cannot store an event") == 1,
                    "no error line says so");
            vfs.Inject(Fault::None);
            p.Check(q->Push(3.0, R"({"event":"after"})"), "the event after the fault is refused");
        }
        auto q = tf::AnalyticsQueue::Open(folder.string(), &error);
        ASSERT_TRUE(q) << error;
        std::vector<std::string> kept;
        for (const auto& e : q->Oldest(10, 1 << 20)) kept.push_back(e.json);
        p.Check(kept == std::vector<std::string>{R"({"event":"first"})", R"({"event":"after"})"},
                "the queue holds " + testing::PrintToString(kept));
        if (!p.list.empty())
            fails.push_back(std::string(c.what) + ": " + testing::PrintToString(p.list));
    }
    Report("analytics queue", trials, fails);
}

}  // namespace
}  // namespace triform::e2e
