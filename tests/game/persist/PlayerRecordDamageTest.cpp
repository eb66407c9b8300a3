// "/player.dat" damaged on the disk: cut at every length, every single bit flipped, and a seeded
// sample of 2 to 16 distinct bits flipped at once. The player loads it through the real load
// button: a damaged record must be detected (moved aside byte for byte with the reason in a
// warning, the player keeps its defaults) and the next save must land a whole record without
// touching the kept one. The record's checksum covers every byte before it and the magic and
// version are checked apart, so no damaged file can be read as a record; one that decodes (a
// miss of the checksum) counts as "read" and is a failure unless it holds the values saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "engine/platform/DataFolder.h"
#include "game/persist/Player.h"
#include "game/persist/SaveSystem.h"
#include "tests/ProbeSummary.h"
#include "tests/game/GameFixture.h"

#ifndef TRIFORM_RECORD_FLIPS
#define TRIFORM_RECORD_FLIPS 400  // seeded multi-bit cases; many more in the long run
#endif

namespace game::test {
namespace {

namespace fs = std::filesystem;

std::string BytesOf(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

PlayerData DataOf(const Player& p) {
    return PlayerData{p.level, p.health, p.xp, p.stamina};
}

struct Outcome {
    long long trials = 0, failures = 0, detected = 0, readAsSaved = 0;
    std::vector<std::string> firstFailures;
};

struct PlayerRecordDamage : GameFixture {
    fs::path dir;
    const PlayerData saved{12, 77, 4321, 31.25f};
    PlayerData defaults;
    std::string original;

    PlayerRecordDamage() {
        dir = fs::temp_directory_path() /
              ("triform-record-damage-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        tf::DataFolder::SetPath(dir.string());
        original = record::Encode(saved);
        defaults = DataOf(*tf::GameObject::Create("fresh")->AddComponent<Player>());
    }
    ~PlayerRecordDamage() override { fs::remove_all(dir); }

    // Loads `damaged` into a player with its defaults, then saves over it.
    void Try(Player& p, const std::string& damaged, const std::string& what, Outcome& out) {
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        std::ofstream(dir / "player.dat", std::ios::binary) << damaged;
        ++out.trials;
        auto fail = [&](const std::string& why) {
            ++out.failures;
            if (out.firstFailures.size() < 5) out.firstFailures.push_back(what + ": " + why);
        };
        log.Clear();
        p.level = defaults.level;
        p.health = defaults.health;
        p.xp = defaults.xp;
        p.stamina = defaults.stamina;
        p.LoadPalyer();
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("player.dat.corrupt-", 0) == 0)
                aside.push_back(e.path());
        if (aside.empty()) {
            if (DataOf(p) != saved) return fail("read as a record with other values");
            ++out.readAsSaved;
        } else {
            if (aside.size() != 1) return fail("more than one file kept aside");
            if (BytesOf(aside[0]) != damaged) return fail("the file kept aside differs");
            if (log.CountContaining("not a player record: " + (dir / "player.dat").string()) != 1 ||
                log.CountContaining("moved it aside to " + aside[0].string()) != 1)
                return fail("no warning names the reason and the kept file");
            if (DataOf(p) != defaults) return fail("the player does not keep its defaults");
            if (fs::exists(dir / "player.dat")) return fail("the damaged file is still in place");
            ++out.detected;
        }
        p.ChangeLevel(1);
        p.SavePlayer();
        std::string problem;
        const auto landed = record::Decode(BytesOf(dir / "player.dat"), &problem);
        if (!landed) return fail("the save after the damage is not a record: " + problem);
        if (*landed != DataOf(p)) return fail("the save after the damage holds other values");
        if (!aside.empty() && BytesOf(aside[0]) != damaged)
            return fail("the save touched the kept file");
    }

    void Report(const std::string& probe, const Outcome& o) {
        tf::test::PrintProbeSummary(probe, o.trials, o.failures);
        std::printf("  detected %lld, read as saved %lld\n", o.detected, o.readAsSaved);
        EXPECT_EQ(o.failures, 0) << testing::PrintToString(o.firstFailures);
        EXPECT_EQ(o.readAsSaved, 0) << "every case differs from the record saved";
    }
};

TEST_F(PlayerRecordDamage, EveryCutOfTheRecordIsDetected) {
    auto* p = tf::GameObject::Create("p")->AddComponent<Player>();
    Outcome o;
    for (size_t len = 0; len < original.size(); ++len)
        Try(*p, original.substr(0, len), "cut to " + std::to_string(len), o);
    Report("player record: truncated file", o);
    EXPECT_EQ(o.trials, (long long)record::kSize);
}

TEST_F(PlayerRecordDamage, BitFlipsAreDetected) {
    auto* p = tf::GameObject::Create("p")->AddComponent<Player>();
    const size_t bits = original.size() * 8;
    Outcome single;
    for (size_t bit = 0; bit < bits; ++bit) {
        std::string b = original;
        b[bit / 8] = char(b[bit / 8] ^ (1 << (bit % 8)));
        Try(*p, b, "bit " + std::to_string(bit), single);
    }
    Report("player record: one bit flipped", single);
    EXPECT_EQ(single.trials, (long long)bits);

    std::mt19937 rng(0x9EC0);
    Outcome multi;
    for (int t = 0; t < TRIFORM_RECORD_FLIPS; ++t) {
        const size_t count = 2 + rng() % 15;
        std::set<size_t> chosen;
        while (chosen.size() < count) chosen.insert(rng() % bits);
        std::string b = original;
        std::string what = "bits";
        for (size_t bit : chosen) {
            b[bit / 8] = char(b[bit / 8] ^ (1 << (bit % 8)));
            what += ' ';
            what += std::to_string(bit);
        }
        Try(*p, b, what, multi);
    }
    Report("player record: 2-16 bits flipped", multi);
}

}  // namespace
}  // namespace game::test
