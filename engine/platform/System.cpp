#include "engine/platform/System.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Settings.h"

extern char** environ;

namespace tf {
namespace {

std::mutex g_openerMutex;
System::Opener g_opener;

}  // namespace

std::string System::RefusalReason(std::string_view url) {
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "it has no scheme";
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Cleartext http could be read or rewritten on the way; every page the game opens has an
    // https address.
    if (scheme != "https" && scheme != "market")
        return "scheme '" + std::string(url.substr(0, colon)) + "' is not allowed";
    // Spaces and control characters have no place in an address handed to another program.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return "it contains spaces or control characters";
    return {};
}

bool System::OpenURL(const std::string& url) {
    std::string why = RefusalReason(url);
    if (!why.empty()) {
        Log::Warning("OpenURL refused '", url, "': ", why);
        return false;
    }
    Opener opener;
    {
        std::lock_guard lock(g_openerMutex);
        opener = g_opener;
    }
    return opener ? opener(url) : DesktopOpen(url);
}

void System::SetOpener(Opener opener) {
    std::lock_guard lock(g_openerMutex);
    g_opener = std::move(opener);
}

bool System::DesktopOpen(const std::string& url) {
    std::string program = "xdg-open";
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Error("OpenURL '", url, "': cannot start xdg-open (error ", rc, ")");
        return false;
    }
    // The opener returns once the browser has the address; reap it so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void System::Quit() {
    if (World::HasCurrent()) World::Current().RequestQuit();
}

std::string System::ApplicationIdentifier() {
    return Settings::Current().applicationId;
}

}  // namespace tf
