// Network reachability: whether the machine could reach the internet right now (a network
// interface other than loopback is up and a default route leads through it). A setting can force
// the answer (offline / online) for tests and demos.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tf {

enum class ReachabilityOverride { Auto, Offline, Online };

class Reachability {
public:
    // The answer the game uses: the override when set, else the machine's answer.
    static bool IsReachable();
    // The machine's own answer, from /proc/net/route, /proc/net/ipv6_route and the interfaces.
    static bool QueryMachine();

    static void SetOverride(ReachabilityOverride value);
    static ReachabilityOverride currentOverride();
    // "auto", "offline", "online".
    static std::optional<ReachabilityOverride> ParseOverride(std::string_view text);

    // Interfaces (other than loopback) that carry an active default route, from the text of
    // /proc/net/route and /proc/net/ipv6_route.
    static std::set<std::string> DefaultRouteInterfaces(std::string_view ipv4Routes,
                                                        std::string_view ipv6Routes);
    // Interfaces that are up and running, not loopback, with an address.
    static std::set<std::string> UpInterfaces();
};

}  // namespace tf
