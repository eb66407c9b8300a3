/*
 * Checks which addresses System::OpenURL hands to the platform, and that quitting and the
 * application identifier reach the right objects. A fixture swaps in an opener that records
 * addresses, so nothing is really opened. System, the current Settings and the opener are shared
 * by the whole process, so each replacement is undone afterwards.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Settings.h"
#include "engine/platform/System.h"
#include "tests/ProbeSummary.h"

using namespace tf;

namespace {

struct RecordingOpener : ::testing::Test {
    std::vector<std::string> opened;
    void SetUp() override {
        System::SetOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The installed lambda captures this fixture, which is destroyed after the test, so it must
    // not stay installed.
    void TearDown() override { System::SetOpener(nullptr); }
};

TEST_F(RecordingOpener, OnlyHttpsAndStoreAddressesAreOpened) {
    // The scheme is the text before the first colon, and it is judged before the rest of the
    // address. So " https" is refused as an unknown scheme, while "https" with a space later on is
    // refused for the space. Allowed schemes match in either case. The entry with \x00 ends at
    // that byte when read as a C string, leaving "https" without a colon, hence "it has no
    // scheme".
    struct Case {
        const char* url;
        bool opens;
        const char* why;  // as logged when refused
    } cases[] = {
        {"https://example.invalid/privacy", true, ""},
        {"HTTPS://example.invalid/", true, ""},
        {"market://details?id=com.example.triform", true, ""},
        {"market:details?id=com.example.triform", true, ""},
        {"http://example.invalid/", false, "scheme 'http' is not allowed"},
        {"HTTP://example.invalid/", false, "scheme 'HTTP' is not allowed"},
        {"file:///etc/passwd", false, "scheme 'file' is not allowed"},
        {"javascript:alert(1)", false, "scheme 'javascript' is not allowed"},
        {"data:text/html,<script>alert(1)</script>", false, "scheme 'data' is not allowed"},
        {"ftp://example.invalid/x", false, "scheme 'ftp' is not allowed"},
        {"triform-debug://reset", false, "scheme 'triform-debug' is not allowed"},
        {"https\x00://example.invalid", false, "it has no scheme"},
        {" https://example.invalid/", false, "scheme ' https' is not allowed"},
        {"intent://scan/#Intent;scheme=zxing;end", false, "scheme 'intent' is not allowed"},
        {"mailto:a@example.invalid", false, "scheme 'mailto' is not allowed"},
        {"example.invalid/no-scheme", false, "it has no scheme"},
        {"https://example.invalid/a b", false, "it contains spaces or control characters"},
        {"https://example.invalid/\n--evil", false, "it contains spaces or control characters"},
        {"", false, "it has no scheme"},
    };
    int failures = 0;
    for (const auto& c : cases) {
        // A new capture for each case keeps one address's messages out of the next one's checks.
        LogCapture cap;
        opened.clear();
        const bool opens = System::OpenURL(c.url);
        // Adds 1 when the returned result differs from the expected one; the summary at the end
        // prints this total.
        failures += opens != c.opens;
        EXPECT_EQ(opens, c.opens) << c.url;
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1u) << c.url;
            // The address is passed on exactly as given, so the upper-case scheme is not
            // rewritten.
            EXPECT_EQ(opened[0], c.url);
            EXPECT_EQ(cap.records().size(), 0u);
        } else {
            EXPECT_TRUE(opened.empty()) << c.url;
            EXPECT_TRUE(cap.Has(std::string("OpenURL refused '") + c.url + "': " + c.why)) << c.url;
        }
    }
    tf::test::PrintProbeSummary("addresses opened: https and market only", long(std::size(cases)),
                                failures);
}

TEST(SystemServices, QuitAsksTheWorldToStop) {
    World world;
    EXPECT_FALSE(world.quitRequested());
    // Quit takes no world argument; constructing the World above is enough for the request to
    // reach it.
    System::Quit();
    EXPECT_TRUE(world.quitRequested());
}

TEST(SystemServices, ApplicationIdentifierComesFromTheSettings) {
    Settings s;
    s.applicationId = "com.example.test";
    Settings::SetCurrent(s);
    EXPECT_EQ(System::ApplicationIdentifier(), "com.example.test");
    Settings::SetCurrent(Settings{});
    // The second read follows a change of settings, so it also shows that the identifier is not
    // cached from the first call.
    EXPECT_EQ(System::ApplicationIdentifier(), "");
}

}  // namespace
