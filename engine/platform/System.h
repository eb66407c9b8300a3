// System services the game asks of the device: open an address in the browser or the store,
// quit, the application's identifier. Only https: and the store's market: addresses are
// opened; they go to the desktop's opener (xdg-open, started without a shell). Tests replace the
// opener to record what would have been opened.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tf {

class System {
public:
    using Opener = std::function<bool(const std::string& url)>;

    // False when the address is refused (logged) or the opener could not start.
    static bool OpenURL(const std::string& url);
    // Why the address is not opened; empty when it is.
    static std::string RefusalReason(std::string_view url);
    // Replaces the opener; an empty function restores the desktop's.
    static void SetOpener(Opener opener);
    // Starts xdg-open on the address with posix_spawn and reaps it in the background.
    static bool DesktopOpen(const std::string& url);

    // Asks the current world to end the frame loop.
    static void Quit();
    // The application identifier from the settings.
    static std::string ApplicationIdentifier();
};

}  // namespace tf
