// A world for the ads tests: an HTTP service, an in-memory preference store, a data folder in a
// fresh temporary folder, and the local ad configuration server (tools/adserver) serving a
// folder the test fills, started on a free loopback port.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Http.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "game/GameTypes.h"
#include "game/ads/AdsSequence.h"
#include "game/ads/Promo_Image.h"
#include "game/ads/Reader.h"

// Runs the ads code against a real server process over loopback HTTP. AdServer spawns the program
// with this process's environment and learns its address from the first line it prints. The
// fixture makes a temporary folder, resets the process-wide settings, preferences and flags, and
// StartServer points the settings at the running server. Tests write files under serverRoot,
// create the components and call StepUntil, which alternates game frames with waits for the
// transfers. On the way out the server stops before its folder is removed.
extern char** environ;

namespace game::test {

// triform_adserver on 127.0.0.1, port chosen by the system; stopped in the destructor.
class AdServer {
public:
    explicit AdServer(const std::string& root) {
        int out[2];
        // Without a pipe nothing is started: the pid stays -1 and base() stays empty.
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe; the read end belongs to
        // the parent alone.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string bin = TRIFORM_ADSERVER;
        std::string rootArg = root;
        char* argv[] = {bin.data(),
                        const_cast<char*>("--root"),
                        rootArg.data(),
                        const_cast<char*>("--port"),
                        const_cast<char*>("0"),
                        nullptr};
        // posix_spawn returns an error number instead of a pid. Setting m_pid back to -1 makes the
        // read loop and the destructor skip the missing process.
        if (posix_spawn(&m_pid, bin.c_str(), &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its write end, or a server that exits early would never show as end
        // of file and the loop would sit out its timeout.
        close(out[1]);
        // The first line names the address once the server accepts connections (bounded wait).
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        // Reading single bytes stops right at the newline. The 10 s limit applies to each byte,
        // not to the whole line; a timeout, end of file or read error also ends the loop.
        while (m_pid > 0 && line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0 &&
               read(out[0], &c, 1) == 1)
            line += c;
        close(out[0]);
        const size_t at = line.find("http://");
        // If the line broke off without a newline, the length becomes huge and substr takes the
        // rest of the text.
        if (at != std::string::npos) m_base = line.substr(at, line.find('\n') - at);
    }
    ~AdServer() {
        // The check is essential: kill with pid -1 would signal every process this user may
        // signal. Waiting afterwards reaps the child, so no zombie stays behind.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    // "http://127.0.0.1:PORT/", empty when the server did not come up.
    const std::string& base() const { return m_base; }

private:
    pid_t m_pid = -1;
    std::string m_base;
};

class AdServerFixture : public ::testing::Test {
protected:
    // Used both as the application id in the settings and as the name of the served configuration
    // file, so the two agree.
    static constexpr const char* kAppId = "com.example.triform";

    std::string tmp;
    std::string serverRoot;
    tf::World world;
    tf::LogCapture log;
    tf::HttpSystem* http = nullptr;

    AdServerFixture() {
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer.
        std::string tmpl = (std::filesystem::temp_directory_path() / "tf-ads-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        tmp = tmpl;
        serverRoot = tmp + "/server";
        // WriteServerFile opens files but creates no folders, so the ones it writes to must exist
        // beforehand.
        std::filesystem::create_directories(serverRoot + "/AdsXML/ZOR");
        std::filesystem::create_directories(serverRoot + "/promo");
        std::filesystem::create_directories(tmp + "/data");
        tf::DataFolder::SetPath(tmp + "/data");
        RegisterGameTypes();
        tf::PlayerPrefs::Use(tf::PreferenceStore::InMemory());
        // A fixed seed makes the random choices repeat from run to run.
        tf::Random::InitState(7);
        http = &world.AddSystem<tf::HttpSystem>();
        std::map<std::string, std::string> files{
            {"build.json", R"({"scenes": ["MainMenu"]})"},
            {"scenes/MainMenu.json", R"({"objects": []})"},
        };
        tf::SceneManager::Install(world, tf::MemoryContent(files));
        // A static flag that keeps its value between tests in one process.
        AdsSequence::Internet_Available = false;
        // Until a test starts a server, the game counts as online but its configuration address is
        // a placeholder port.
        UseServer("http://127.0.0.1:1/", tf::ReachabilityOverride::Online);
    }

    ~AdServerFixture() override {
        // Member destruction would come after this body, too late: the server must end before its
        // folder is deleted.
        m_server.reset();
        tf::Settings::SetCurrent(tf::Settings{});
        tf::PlayerPrefs::Use(nullptr);
        std::error_code ec;
        // The error_code overload keeps a failed clean-up from throwing out of a destructor.
        std::filesystem::remove_all(tmp, ec);
    }

    // Starts the local server on `serverRoot` and points the settings at it.
    std::string StartServer() {
        // On a second call the new server starts before the assignment destroys the old one; the
        // system-chosen ports keep them from clashing.
        m_server = std::make_unique<AdServer>(serverRoot);
        EXPECT_FALSE(m_server->base().empty()) << "the local ad server did not start";
        UseServer(m_server->base(), tf::ReachabilityOverride::Online);
        return m_server->base();
    }

    // Starts from default settings, so changes a test made earlier, such as ad units, are lost;
    // call this first.
    void UseServer(const std::string& base, tf::ReachabilityOverride reach) {
        tf::Settings s;
        s.configServer = base;
        s.applicationId = kAppId;
        s.reachability = reach;
        tf::Settings::SetCurrent(s);
    }

    // The temporary stream closes at the end of the statement, so the content is written out
    // before a request can follow.
    void WriteServerFile(const std::string& rel, const std::string& content) {
        std::ofstream(serverRoot + "/" + rel, std::ios::binary) << content;
    }
    void ServeConfig(const std::string& xml) {
        WriteServerFile(std::string("AdsXML/ZOR/") + kAppId + ".xml", xml);
    }

    AdsSequence* MakeAds() {
        tf::GameObject* g = tf::GameObject::Create("AdsSequence");
        return g->AddComponent<AdsSequence>();
    }
    Promo_Image* MakePromo() {
        tf::GameObject* g = tf::GameObject::Create("Promo");
        auto* promo = g->AddComponent<Promo_Image>();
        // The picture has its own object because PopUpShown looks at that object's active flag,
        // not at the promo's.
        tf::GameObject* picture = tf::GameObject::Create("PromoPicture");
        picture->transform()->SetParent(g->transform());
        promo->promoImage = picture->AddComponent<tf::Image>();
        return promo;
    }
    Reader* MakeReader() {
        tf::GameObject* g = tf::GameObject::Create("Reader");
        return g->AddComponent<Reader>();
    }

    // Steps frames, letting the transfers move on between them, until `done` holds. The wait
    // for network activity is bounded (about 10 s), so a lost response fails instead of hanging.
    bool StepUntil(const std::function<bool()>& done) {
        // 500 rounds with waits of up to 20 ms make the 10 s. A frame runs before the first check,
        // so even a condition that already holds costs one step.
        for (int i = 0; i < 500; ++i) {
            world.Step(0.02f);
            if (done()) return true;
            http->client().Wait(20);
        }
        // One more look, since the last wait may have let the awaited response in.
        return done();
    }

    static bool PopUpShown(Promo_Image* p) {
        return p->promoImage && p->promoImage->gameObject()->activeSelf();
    }

private:
    std::unique_ptr<AdServer> m_server;
};

// What a slot's lists hold, as numbers (absent: nullopt).
template <typename E>
std::optional<std::vector<int>> Values(const std::optional<std::vector<E>>& list) {
    // An absent list stays nullopt, so tests can tell it from a list that is present but empty.
    if (!list) return std::nullopt;
    std::vector<int> out;
    for (E e : *list) out.push_back(int(e));
    return out;
}
// The slot is not checked, here or in the two helpers below: it must lie inside scenesArray and
// have its scene entry set.
inline std::optional<std::vector<int>> Interstitials(AdsSequence* a, int slot) {
    return Values(a->scenesArray[size_t(slot)].interstialScene->interstitialAndVideoDetails);
}
inline std::optional<std::vector<int>> Rewarded(AdsSequence* a, int slot) {
    return Values(a->scenesArray[size_t(slot)].rewardedScene->RewardedVideoDetails);
}
inline std::optional<std::vector<int>> Natives(AdsSequence* a, int slot) {
    return Values(a->scenesArray[size_t(slot)].nativeAdScene->NativeDetails);
}

}  // namespace game::test
