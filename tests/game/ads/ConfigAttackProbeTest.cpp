// Hostile remote ad configurations served by the local ad server and read by the real reader
// over the real HTTP client, through to the ad controller: entity expansion, external entities
// and DTDs (which must fetch nothing), nesting far past the limit, bodies over and just under the
// download cap, truncation at many cut points, a wrong root element, wrong or missing
// attributes. Each ends in one of three ways: refused with the parser's warning and nothing
// configured (the stored identifiers untouched for the next failed download), refused by the
// download and the built-in lists and stored identifiers used, or read as written with nothing
// expanded. The parser's heap is measured through pugixml's allocation hooks. One summary line
// per table.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <pugixml.hpp>

#include "engine/platform/Http.h"
#include "engine/platform/PreferenceStore.h"
#include "game/ads/ConfigXml.h"
#include "tests/ProbeSummary.h"
#include "tests/engine/platform/LoopbackServer.h"
#include "tests/game/ads/AdServerFixture.h"

namespace game::test {
namespace {

// pugixml's heap, counted through its allocation hooks (a size header before each block).
std::atomic<long long> g_xmlHeld{0}, g_xmlPeak{0};
void* XmlAllocate(size_t n) {
    auto* p = static_cast<size_t*>(std::malloc(n + 16));
    if (!p) return nullptr;
    *p = n;
    const long long held = g_xmlHeld += (long long)n;
    if (held > g_xmlPeak) g_xmlPeak = held;
    return reinterpret_cast<char*>(p) + 16;
}
void XmlFree(void* block) {
    if (!block) return;
    auto* p = reinterpret_cast<size_t*>(static_cast<char*>(block) - 16);
    g_xmlHeld -= (long long)*p;
    std::free(p);
}

const char* const kRecord =
    R"(<IDs storeLink="market://details?id=a" imgLinks="{{base}}promo/none.png")"
    R"( MainMenu="ADMOBINTERSTITIAL,UNITYADS" OnSuccess="UNITYADS" OnFailure="UNITYADS")"
    R"( LoadingScene1="UNITYADS" onReward="ADMOBREWARDEDVIDEO" onNative="AdmobNative")"
    R"( AdmobInterstitialAdUnitID="from-file" AdmobRewardedVideoAdUnitID="r")"
    R"( AdmobBannerAdUnitID="b" AdmobNativeAdUnitID="n" AdmobAppID="app")"
    R"( ApplovinID="al" UnityadsAppID="unity-from-file"/>)";

std::string Good() {
    return std::string("<?xml version=\"1.0\"?>\n<Config>\n  ") + kRecord + "\n</Config>\n";
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

enum class Expect {
    Refused,   // the parser's warning; nothing configured, no defaults
    Fallback,  // the download failed: "Error", built-in lists, stored identifiers
    Read,      // configured from the file: slot 0 and ID_0 as given
    Ignored,   // read, but nothing in it for the reader: nothing configured, no warning
};

struct Case {
    std::string name;
    std::string file;
    Expect expect;
    std::string logPart;            // Refused: part of the warning
    std::vector<int> slot0 = {};    // Read: slot 0's interstitials
    std::string id0 = "from-file";  // Read: ID_0 afterwards
};

class ConfigAttackProbe : public AdServerFixture {
protected:
    tf::test::LoopbackServer entityServer;  // what an external entity would fetch
    AdsSequence* ads = nullptr;
    Promo_Image* promo = nullptr;
    Reader* reader = nullptr;
    std::string base;  // the local ad server

    // Every document is freed by the functions that allocated it.
    ConfigAttackProbe() {
        Reader::xmlObj.reset();
        pugi::set_memory_management_functions(XmlAllocate, XmlFree);
    }
    ~ConfigAttackProbe() override {
        Reader::xmlObj.reset();
        pugi::set_memory_management_functions(std::malloc, std::free);
    }

    // One reader run on `file` with identifiers kept from an earlier run; why the outcome is
    // not the expected one, empty when it is.
    std::string Probe(const Case& c) {
        tf::PlayerPrefs::Use(tf::PreferenceStore::InMemory());
        tf::PlayerPrefs::SetString("ID_0", "kept-admob-inter");
        tf::PlayerPrefs::SetString("ID_5", "kept-unity");
        Reader::xmlObj.reset();
        ServeConfig(
            Replace(Replace(c.file, "{{entity}}", entityServer.Url("/ok")), "{{base}}", base));
        log.Clear();
        g_xmlHeld = 0;
        g_xmlPeak = 0;
        ads = MakeAds();
        promo = MakePromo();
        reader = MakeReader();
        std::string why;
        if (!StepUntil([this] { return reader->isDone(); })) why += "the reading never ended; ";
        StepUntil([this] { return !promo->isDownloading(); });
        const auto slot0 = Interstitials(ads, 0);
        const auto rewarded = Rewarded(ads, 3);
        const std::string id0 = tf::PlayerPrefs::GetString("ID_0");
        switch (c.expect) {
            case Expect::Refused:
            case Expect::Ignored:
                if (slot0 || rewarded || ads->configured) why += "configured; ";
                if (log.Has("Error")) why += "taken for a failed download; ";
                if (id0 != "kept-admob-inter") why += "ID_0 became '" + id0.substr(0, 40) + "'; ";
                if (promo->store_Ids) why += "the pop-up was configured; ";
                if (c.expect == Expect::Refused && log.CountContaining(c.logPart) != 1)
                    why += "no warning with '" + c.logPart + "'; ";
                if (c.expect == Expect::Refused && Reader::xmlObj) why += "the document was kept; ";
                if (c.expect == Expect::Ignored && log.CountContaining("XML: ") != 0)
                    why += "refused; ";
                break;
            case Expect::Fallback:
                if (log.Count("Error") != 1) why += "no \"Error\"; ";
                if (!rewarded || rewarded->size() != 4) why += "no built-in lists; ";
                if (ads->AdIdList.AdmobInterstitialAdUnitID != "kept-admob-inter" ||
                    ads->AdIdList.UnityadsAppID != "kept-unity")
                    why += "stored identifiers not used; ";
                if (log.CountContaining("ad configuration not downloaded: ") != 1)
                    why += "the log does not say why; ";
                break;
            case Expect::Read:
                if (log.CountContaining("XML: ") != 0) why += "refused; ";
                if (!slot0 || *slot0 != c.slot0) why += "slot 0 not as written; ";
                if (id0 != c.id0) why += "ID_0 became '" + id0.substr(0, 40) + "'; ";
                break;
        }
        if (entityServer.okHits.load() != 0) why += "an external entity was fetched; ";
        if (http->client().activeCount() != 0) why += "a transfer is left open; ";
        // The parser's heap: its nodes, some tens of bytes for each element of the body, at
        // most (the body itself is capped).
        const long long bound = 32 * (long long)tf::HttpLimits::kConfigFileBytes;
        if (g_xmlPeak > bound)
            why += "the parser held " + std::to_string(g_xmlPeak / 1024) + " KiB; ";
        for (auto* o : {ads->gameObject(), promo->gameObject(), reader->gameObject()})
            tf::Destroy(o);
        world.Step(0.02f);
        return why;
    }
};

std::string Nested(int depth, bool closed) {
    std::string s = "<Config>" + std::string(kRecord);
    s.reserve(s.size() + size_t(depth) * 7);
    for (int i = 0; i < depth; ++i) s += "<n>";
    if (closed)
        for (int i = 0; i < depth; ++i) s += "</n>";
    return s + (closed ? "</Config>" : "");
}

// A good file padded with a comment to exactly `size` bytes.
std::string PaddedTo(size_t size) {
    // No address to fill in: the size is the size served.
    const std::string record = Replace(kRecord, "{{base}}", "http://127.0.0.1:1/");
    const std::string head = "<?xml version=\"1.0\"?>\n<Config>\n  " + record + "\n</Config>\n<!--",
                      tail = "-->";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

TEST_F(ConfigAttackProbe, HostileFilesAreRefusedOrReadHarmlessly) {
    const std::string laughs =
        "<!DOCTYPE Config [\n <!ENTITY lol \"lol\">\n"
        " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
        " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
        " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
        " <!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
        " <!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
        " <!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
        " <!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
        " <!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n"
        "]>\n";
    const std::string record = kRecord;
    const std::vector<int> admobUnity = {2, 1};
    const size_t cap = tf::HttpLimits::kConfigFileBytes;
    const std::vector<Case> cases = {
        {"the good file", Good(), Expect::Read, "", admobUnity},
        {"entity expansion (a billion laughs)",
         laughs + "<Config>" + Replace(record, "\"from-file\"", "\"&lol9;\"") + "</Config>",
         Expect::Refused, "XML: a document type declaration is not accepted"},
        {"external entity: a local file",
         "<!DOCTYPE Config [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<Config>" +
             Replace(record, "\"from-file\"", "\"&x;\"") + "</Config>",
         Expect::Refused, "XML: a document type declaration is not accepted"},
        {"external entity: an http address",
         "<!DOCTYPE Config [<!ENTITY x SYSTEM \"{{entity}}\">]>\n<Config>" +
             Replace(record, "\"from-file\"", "\"&x;\"") + "</Config>",
         Expect::Refused, "XML: a document type declaration is not accepted"},
        {"external parameter entity",
         "<!DOCTYPE Config [<!ENTITY % p SYSTEM \"{{entity}}\"> %p;]>\n<Config>" + record +
             "</Config>",
         Expect::Refused, "XML: a document type declaration is not accepted"},
        {"external DTD", "<!DOCTYPE Config SYSTEM \"{{entity}}\">\n<Config>" + record + "</Config>",
         Expect::Refused, "XML: a document type declaration is not accepted"},
        {"an undeclared entity",
         "<Config>" + Replace(record, "\"from-file\"", "\"&x;\"") + "</Config>", Expect::Refused,
         "XML: reference to an undeclared entity"},
        {"an escaped ampersand",
         "<Config><!-- & -->" + Replace(record, "\"from-file\"", "\"a&amp;b\"") + "</Config>",
         Expect::Read, "", admobUnity, "a&b"},
        {"character references are decoded",
         "<Config>" + Replace(record, "\"from-file\"", "\"&#x66;rom-&#102;ile\"") + "</Config>",
         Expect::Read, "", admobUnity},
        {"1,000,000-deep nesting (over the cap)", Nested(1000000, true), Expect::Fallback},
        {"30,000-deep nesting", Nested(30000, true), Expect::Refused, "nested deeper than 32"},
        {"80,000 unclosed elements", Nested(80000, false), Expect::Refused, "XML: "},
        {"one byte over the cap", PaddedTo(cap + 1), Expect::Fallback},
        {"exactly the cap", PaddedTo(cap), Expect::Read, "", admobUnity},
        {"wrong root element", "<html><body>" + record + "</body></html>", Expect::Ignored},
        {"the record as the root", record, Expect::Ignored},
        {"no root element", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n", Expect::Refused,
         "XML: "},
        {"two root elements", "<Config>" + record + "</Config><Config/>", Expect::Refused,
         "XML: more than one root element"},
        {"UTF-16", std::string("\xff\xfe<\0C\0/\0>\0", 10), Expect::Refused, "XML: "},
        {"a NUL byte in the body", "<Config>" + record + std::string(1, '\0') + "</Config>",
         Expect::Refused, "XML: "},
        {"names of no network",
         "<Config>" + Replace(record, "ADMOBINTERSTITIAL,UNITYADS", "NOPE,,ADMOBINTERSTITIAL") +
             "</Config>",
         Expect::Read,
         "",
         {0, 0, 2}},
        // Read, and stored cut to the longest text the preference store keeps.
        {"a 100 KiB identifier",
         "<Config>" + Replace(record, "\"from-file\"", "\"" + std::string(100 << 10, 'i') + "\"") +
             "</Config>",
         Expect::Read, "", admobUnity, std::string(tf::PreferenceStore::kMaxTextBytes, 'i')},
        {"a record without attributes", "<Config><IDs/></Config>", Expect::Ignored},
        {"40,000 empty records",
         "<Config>" + Replace(std::string(40000, '.'), ".", "<IDs/>") + "</Config>",
         Expect::Ignored},
        {"processing instructions and CDATA",
         "<?php system('id'); ?><Config><![CDATA[<IDs MainMenu=\"UNITYADS\"/>]]>" + record +
             "</Config>",
         Expect::Read, "", admobUnity},
    };
    base = StartServer();
    int failures = 0;
    for (const Case& c : cases) {
        const std::string why = Probe(c);
        EXPECT_EQ(why, "") << c.name;
        failures += !why.empty();
    }
    tf::test::PrintProbeSummary("ad configuration: hostile files", long(cases.size()), failures);
}

// The parser does not recurse; neither may any walk of ours over the tree. A million nested
// elements inside the record (parsed here past the size cap) are walked to the bottom by the
// depth check, and the reader's processing of the record and the document's destruction run
// on the normal stack.
TEST_F(ConfigAttackProbe, AMillionNestedElementsAreWalkedWithoutRecursion) {
    constexpr int kDepth = 1000000;
    std::string text = "<Config>" + Replace(kRecord, "/>", ">");
    text.reserve(text.size() + size_t(kDepth) * 7 + 32);
    for (int i = 0; i < kDepth; ++i) text += "<n>";
    for (int i = 0; i < kDepth; ++i) text += "</n>";
    text += "</IDs></Config>";
    int failures = 0;
    {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(text.data(), text.size()));
        const int depth = ConfigXml::Depth(doc, std::numeric_limits<int>::max());
        EXPECT_EQ(depth, kDepth + 2);  // the root, the record, then the nesting
        EXPECT_EQ(ConfigXml::Depth(doc, ConfigXml::kMaxDepth), ConfigXml::kMaxDepth + 1);
        failures += depth != kDepth + 2;
        ads = MakeAds();
        reader = MakeReader();
        world.Step(0.02f);
        reader->Process(doc.document_element());
        EXPECT_EQ(Interstitials(ads, 0), (std::vector{2, 1}));
        failures += Interstitials(ads, 0) != std::optional(std::vector{2, 1});
    }
    tf::test::PrintProbeSummary("ad configuration: a million nested elements", 1, failures);
}

// The good file cut short anywhere is refused by the parser, never half applied.
TEST_F(ConfigAttackProbe, TruncatedFilesAreRefusedAtEveryCut) {
    const size_t step = 1;
    base = StartServer();
    const std::string good = Good();
    // Cuts inside the final "</Config>\n" still leave the record closed but the root open.
    int trials = 0, failures = 0;
    for (size_t cut = 0; cut + 1 < good.size(); cut += step) {
        const std::string why =
            Probe({"cut at " + std::to_string(cut), good.substr(0, cut), Expect::Refused, "XML: "});
        EXPECT_EQ(why, "") << "cut at " << cut << " of " << good.size();
        ++trials;
        failures += !why.empty();
    }
    tf::test::PrintProbeSummary("ad configuration: truncated at every cut", trials, failures);
}

}  // namespace
}  // namespace game::test
