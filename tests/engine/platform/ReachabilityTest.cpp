/*
 * Checks how default-route interfaces are picked out of Linux route table text, and how an
 * override replaces the machine's own answer. The parsing test passes the tables in as strings, so
 * its result does not depend on the network of the machine running it. The override is static
 * state shared by the whole process, so the test that changes it finishes by setting Auto again.
 */
#include <gtest/gtest.h>

#include "engine/platform/Reachability.h"

using namespace tf;

namespace {

const char* kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(Reachability, DefaultRoutesAreFoundInTheRouteTables) {
    // A default route has an all-zero destination and mask, and counts only if the lowest flag
    // bit, "up", is set. So eth0 with flags 0003 is found, while wlan0 with 0002 is not. In the
    // IPv6 table wlan0 has 00000003, but the lo row has 00200200, where that bit is clear.
    struct Case {
        const char* what;
        std::string v4, v6;
        std::set<std::string> expected;
    } cases[] = {
        {"ipv4 default via eth0",
         std::string(kHeader) + "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         "",
         {"eth0"}},
        {"only a local network route",
         std::string(kHeader) + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         "",
         {}},
        {"default route that is down",
         std::string(kHeader) + "wlan0\t00000000\t0100A8C0\t0002\t0\t0\t600\t00000000\t0\t0\t0\n",
         "",
         {}},
        {"header only", kHeader, "", {}},
        {"ipv6 default via wlan0 and the reject route on lo",
         kHeader,
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n"
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n",
         {"wlan0"}},
        {"garbage", "no table here\n\x01\x02", "also nothing", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reachability::DefaultRouteInterfaces(c.v4, c.v6), c.expected) << c.what;
}

TEST(Reachability, OverrideWinsOverTheMachine) {
    Reachability::SetOverride(ReachabilityOverride::Offline);
    EXPECT_FALSE(Reachability::IsReachable());
    Reachability::SetOverride(ReachabilityOverride::Online);
    EXPECT_TRUE(Reachability::IsReachable());
    Reachability::SetOverride(ReachabilityOverride::Auto);
    // Compared with a live query and not with a fixed value, because the test machine may be
    // online or offline.
    EXPECT_EQ(Reachability::IsReachable(), Reachability::QueryMachine());
}

TEST(Reachability, ParsesOverrideNames) {
    EXPECT_EQ(Reachability::ParseOverride("auto"), ReachabilityOverride::Auto);
    EXPECT_EQ(Reachability::ParseOverride("offline"), ReachabilityOverride::Offline);
    EXPECT_EQ(Reachability::ParseOverride("online"), ReachabilityOverride::Online);
    // Names match in exact lower case; anything else gives an empty result instead of falling back
    // to Auto.
    EXPECT_FALSE(Reachability::ParseOverride("Online"));
    EXPECT_FALSE(Reachability::ParseOverride(""));
}

TEST(Reachability, LoopbackIsNeverCountedAsUp) {
    EXPECT_EQ(Reachability::UpInterfaces().count("lo"), 0u);
}

}  // namespace
