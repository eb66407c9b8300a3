/*
 * Answers whether the machine looks connected, without contacting any host. IsReachable returns
 * the forced answer if one is set and otherwise asks QueryMachine, which looks for an interface
 * that both carries a default route and is up. The route half parses text passed in as arguments,
 * so it can be run on sample tables. The one piece of shared state is the atomic override, which
 * can be set and read from different threads without a lock.
 */
#include "engine/platform/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <atomic>
#include <sstream>
#include <vector>

#include "engine/platform/DataFolder.h"

namespace tf {
namespace {

std::atomic<ReachabilityOverride> g_override{ReachabilityOverride::Auto};

// Bits of the flags column in both route tables, which is written in hex.
constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

// Splits on any run of spaces or tabs. A blank line gives no words and is then dropped by the
// callers' size checks.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// stoul throws on text that is no number or is too large, and stops quietly at the first bad
// character; comparing `used` with the length refuses "00zz".
bool ParseHex(const std::string& s, unsigned long& out) {
    try {
        size_t used = 0;
        out = std::stoul(s, &used, 16);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

bool Reachability::IsReachable() {
    switch (g_override.load()) {
        case ReachabilityOverride::Offline:
            return false;
        case ReachabilityOverride::Online:
            return true;
        case ReachabilityOverride::Auto:
            break;
    }
    return QueryMachine();
}

void Reachability::SetOverride(ReachabilityOverride value) {
    g_override = value;
}
ReachabilityOverride Reachability::currentOverride() {
    return g_override.load();
}

std::optional<ReachabilityOverride> Reachability::ParseOverride(std::string_view text) {
    if (text == "auto") return ReachabilityOverride::Auto;
    if (text == "offline") return ReachabilityOverride::Offline;
    if (text == "online") return ReachabilityOverride::Online;
    return std::nullopt;
}

std::set<std::string> Reachability::DefaultRouteInterfaces(std::string_view ipv4Routes,
                                                           std::string_view ipv6Routes) {
    std::set<std::string> out;
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; first line is the header.
    std::istringstream v4{std::string(ipv4Routes)};
    std::string line;
    bool header = true;
    while (std::getline(v4, line)) {
        if (header) {
            header = false;
            continue;
        }
        auto w = Words(line);
        unsigned long dest = 1, flags = 0, mask = 1;
        if (w.size() < 8 || !ParseHex(w[1], dest) || !ParseHex(w[3], flags) ||
            !ParseHex(w[7], mask))
            continue;
        // Destination 0 with mask 0 matches every address, which makes it the default route;
        // destination 0 with another mask covers just part of them. Flags 0003 pass, while 0201
        // has the up bit but also the reject bit, so traffic there is refused and the line does
        // not count.
        if (dest == 0 && mask == 0 && (flags & kRouteUp) && !(flags & kRouteReject) && w[0] != "lo")
            out.insert(w[0]);
    }
    // dest prefixlen src srcprefixlen nexthop metric refcnt use flags iface; no header.
    std::istringstream v6{std::string(ipv6Routes)};
    while (std::getline(v6, line)) {
        auto w = Words(line);
        unsigned long flags = 0;
        if (w.size() < 10 || !ParseHex(w[8], flags)) continue;
        // The address and prefix length are compared as text, since this table writes them at
        // fixed width: 32 hex digits and two.
        if (w[0] == std::string(32, '0') && w[1] == "00" && (flags & kRouteUp) &&
            !(flags & kRouteReject) && w[9] != "lo")
            out.insert(w[9]);
    }
    return out;
}

// getifaddrs lists an interface once per address, and the set folds the repeats. If the call fails
// the result is empty, which QueryMachine takes as unreachable.
std::set<std::string> Reachability::UpInterfaces() {
    std::set<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An entry may come without an address, so this test must precede the read of sa_family.
        if (!a->ifa_addr || !a->ifa_name) continue;
        int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        unsigned flags = a->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK))
            out.insert(a->ifa_name);
    }
    // The names were copied into `out`, so the list can be released here.
    freeifaddrs(list);
    return out;
}

// One table is enough: if the other gives no text it just adds no routes, so a machine with IPv6
// alone can still be reachable.
bool Reachability::QueryMachine() {
    std::string v4, v6;
    DataFolder::ReadFile("/proc/net/route", v4);
    DataFolder::ReadFile("/proc/net/ipv6_route", v6);
    auto routed = DefaultRouteInterfaces(v4, v6);
    if (routed.empty()) return false;
    // A route and a running interface count only if they share a name. A default route through
    // eth0 with just wlan0 running gives false.
    for (const auto& name : UpInterfaces())
        if (routed.count(name)) return true;
    return false;
}

}  // namespace tf
