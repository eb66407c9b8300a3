// The remote ad configuration: the file's address, what each attribute configures, the
// failure table (no network, HTTP error, no server, bad XML), the limits on the XML, and what
// reaches the log. Every download goes to the local ad server on loopback.
#include <gtest/gtest.h>

#include "game/ads/ConfigXml.h"
#include "tests/game/ads/AdServerFixture.h"

namespace game::test {
namespace {

using Attrs = std::map<std::string, std::string>;

// A complete record; tests drop or change attributes.
Attrs FullRecord() {
    // Each ad identifier here starts with "id-", so the log test can look for that one prefix
    // instead of every value. Keep it when adding an identifier.
    return {
        {"storeLink", "market://details?id=a,https://example.invalid/b"},
        {"imgLinks", "{{base}}promo/a.png,{{base}}promo/b.png"},
        {"MainMenu", "ADMOBINTERSTITIAL,UNITYADS"},
        {"OnSuccess", "UNITYADS"},
        {"OnFailure", "FACEBOOKINTERSTITIAL,APPLOVININTERSTITIAL"},
        {"LoadingScene1", "CHARTBOOST,VUNGLEINTERSTITIAL"},
        {"onReward", "ADMOBREWARDEDVIDEO,FACEBOOKREWARDED"},
        {"onNative", "AdmobNative"},
        {"AdmobInterstitialAdUnitID", "id-admob-inter"},
        {"AdmobRewardedVideoAdUnitID", "id-admob-reward"},
        {"AdmobBannerAdUnitID", "id-admob-banner"},
        {"AdmobNativeAdUnitID", "id-admob-native"},
        {"AdmobAppID", "id-admob-app"},
        {"ApplovinID", "id-applovin"},
        {"UnityadsAppID", "id-unity"},
        {"FacebookInterstitialUnitId", "id-fb-inter"},
        {"FacebookRewardedUnitId", "id-fb-reward"},
        {"FacebookNativeId", "id-fb-native"},
        {"FacebookBannerId", "id-fb-banner"},
    };
}

// The map is sorted by key, so attributes come out in byte order of their names, not in the order
// FullRecord lists them. Values are written without XML escaping, so they must not hold a quote,
// "&" or "<". A map cannot hold a name twice, which is why the duplicate test edits the text.
std::string Record(const Attrs& a) {
    std::string out = "  <IDs";
    for (const auto& [k, v] : a) out += " " + k + "=\"" + v + "\"";
    return out + "/>\n";
}

// Records keep the order of the vector, which the test with two records depends on. An empty
// vector gives a Config root with no children.
std::string File(const std::vector<Attrs>& records) {
    std::string out = "<?xml version=\"1.0\"?>\n<Config>\n";
    for (const Attrs& r : records) out += Record(r);
    return out + "</Config>\n";
}

// Takes the record by value, so the caller's copy keeps its attributes. Erasing a name that is not
// there does nothing.
Attrs Without(Attrs a, std::initializer_list<const char*> names) {
    for (const char* n : names) a.erase(n);
    return a;
}

// Interstitial and rewarded networks are numbered separately: Unity is 1 here but 0 in the R_ list
// below, and AdMob is 2 here but 1 there. Compare an interstitial list only with these and a
// rewarded list only with the R_ names.
constexpr int FB = 0, UNITY = 1, ADMOB = 2, APPLOVIN = 3, CHARTBOOST = 4, VUNGLE = 5;
constexpr int R_UNITY = 0, R_ADMOB = 1, R_FB = 2, R_VUNGLE = 3;

// Each Run makes new objects and points the three members at them. Tests that loop over cases
// destroy those objects at the end of a case, so the members are stale until the next Run.
class ReaderTest : public AdServerFixture {
protected:
    // Stays null when Run is told to leave the controller out; NothingConfigured and
    // ExpectDefaults dereference it, so they need a Run with both objects.
    AdsSequence* ads = nullptr;
    Promo_Image* promo = nullptr;
    Reader* reader = nullptr;

    // The controller and the pop-up exist before the reader starts, as on the main menu.
    void Run(bool withAds = true, bool withPromo = true) {
        if (withAds) ads = MakeAds();
        if (withPromo) promo = MakePromo();
        reader = MakeReader();
        // A failed ASSERT returns from Run only, and the calling test then goes on to its own
        // checks.
        ASSERT_TRUE(StepUntil([this] { return reader->isDone(); }));
        // Let the pictures' downloads finish too, so nothing is left in flight.
        if (promo) {
            ASSERT_TRUE(StepUntil([this] { return !promo->isDownloading(); }));
        }
    }
    static std::string Id(int n) { return tf::PlayerPrefs::GetString("ID_" + std::to_string(n)); }
    // Tells a key that is absent from one stored as an empty string, which Id alone cannot: a
    // record without Facebook attributes stores empty keys, while one without a required attribute
    // stores no key.
    static bool HasId(int n) { return tf::PlayerPrefs::HasKey("ID_" + std::to_string(n)); }
    // Needs both the controller and the pop-up. It looks at key presence, so even an identifier
    // stored empty counts as configured.
    bool NothingConfigured() const {
        for (int s = 0; s < int(ads->scenesArray.size()); ++s)
            if (Interstitials(ads, s) || Rewarded(ads, s) || Natives(ads, s)) return false;
        for (int n = 0; n < kAdIdentifierCount; ++n)
            if (HasId(n)) return false;
        return !promo->store_Ids && !promo->img_Links;
    }
    // The built-in lists of a failed download.
    void ExpectDefaults() {
        // Interstitial entries are drawn, so only the length of 4 and the range 0 to 4 can be
        // checked, in every slot. The ASSERT on the list stops the helper before an absent list is
        // dereferenced.
        for (int s = 0; s < int(ads->scenesArray.size()); ++s) {
            const auto list = Interstitials(ads, s);
            ASSERT_TRUE(list) << "slot " << s;
            ASSERT_EQ(list->size(), 4u);
            for (int v : *list) {
                EXPECT_GE(v, FB);
                EXPECT_LE(v, CHARTBOOST);  // Vungle is never drawn
            }
        }
        // The rewarded and native defaults are fixed, so they are compared whole, order included.
        // Both belong to slot 3.
        EXPECT_EQ(Rewarded(ads, 3), (std::vector{R_UNITY, R_ADMOB, R_FB, R_VUNGLE}));
        EXPECT_EQ(Natives(ads, 3), (std::vector{0, 1}));
        EXPECT_FALSE(promo->store_Ids);
    }
};

TEST(ReaderAddress, IsServerThenPathThenApplicationId) {
    EXPECT_EQ(Reader::ConfigUrl("https://cfg.example.invalid/", "com.example.game"),
              "https://cfg.example.invalid/AdsXML/ZOR/com.example.game.xml");
    // The id becomes a path segment: anything but a plain name gives no address.
    for (const char* id : {"", "../secret", "a/b", "a?b=1", "a b", ".hidden", "a#b", "a%2Fb"})
        EXPECT_EQ(Reader::ConfigUrl("https://cfg.example.invalid/", id), "") << id;
}

TEST(ConfigLists, SplitAtEveryCommaAndNothingElse) {
    using V = std::vector<std::string>;
    // The number of fields is the number of commas plus one: "A,,B," has three commas and gives
    // four fields, the last one empty. An empty text therefore gives one empty field, not an empty
    // list.
    EXPECT_EQ(ConfigXml::Split("A,B"), (V{"A", "B"}));
    EXPECT_EQ(ConfigXml::Split("A, B"), (V{"A", " B"}));
    EXPECT_EQ(ConfigXml::Split(""), (V{""}));
    EXPECT_EQ(ConfigXml::Split("A,,B,"), (V{"A", "", "B", ""}));
    EXPECT_EQ(ConfigXml::Split(" A "), (V{" A "}));
}

TEST_F(ReaderTest, FullRecordConfiguresEverySlotTheIdentifiersAndThePopUp) {
    StartServer();
    ServeConfig(File({FullRecord()}));
    // The body need not be an image, because the test checks the pop-up's links and not its
    // pictures.
    WriteServerFile("promo/a.png", "not a picture");
    Run();
    EXPECT_TRUE(AdsSequence::Internet_Available);
    EXPECT_EQ(reader->url, tf::Settings::Current().configServer + "AdsXML/ZOR/" + kAppId + ".xml");
    // MainMenu fills slot 0, OnSuccess slot 1, OnFailure slot 2 and LoadingScene1 slot 4, each in
    // the order written: "ADMOBINTERSTITIAL,UNITYADS" becomes {2, 1}.
    EXPECT_EQ(Interstitials(ads, 0), (std::vector{ADMOB, UNITY}));
    EXPECT_EQ(Interstitials(ads, 1), (std::vector{UNITY}));
    EXPECT_EQ(Interstitials(ads, 2), (std::vector{FB, APPLOVIN}));
    EXPECT_EQ(Interstitials(ads, 4), (std::vector{CHARTBOOST, VUNGLE}));
    // Slot 3 gets its lists from onReward and onNative, so it has no interstitials.
    EXPECT_FALSE(Interstitials(ads, 3));
    EXPECT_EQ(Rewarded(ads, 3), (std::vector{R_ADMOB, R_FB}));
    EXPECT_EQ(Natives(ads, 3), (std::vector{1}));
    // Position in the preferences to expected text. A position missing from this map, such as 6,
    // must still have its key, with an empty string.
    const std::map<int, std::string> stored{
        {0, "id-admob-inter"},  {1, "id-admob-reward"}, {2, "id-admob-banner"},
        {3, "id-admob-native"}, {4, "id-applovin"},     {5, "id-unity"},
        {7, "id-fb-inter"},     {8, "id-fb-reward"},    {9, "id-fb-native"},
        {10, "id-fb-banner"},   {15, "id-admob-app"}};
    for (int n = 0; n < kAdIdentifierCount; ++n) {
        EXPECT_TRUE(HasId(n)) << n;  // every position is written, the unfilled ones empty
        EXPECT_EQ(Id(n), stored.count(n) ? stored.at(n) : "") << n;
    }
    // The identifiers go to the controller's own list as well as to the preferences, so both
    // places are checked.
    EXPECT_EQ(ads->AdIdList.AdmobInterstitialAdUnitID, "id-admob-inter");
    EXPECT_EQ(ads->AdIdList.UnityadsAppID, "id-unity");
    EXPECT_EQ(ads->AdIdList.AdmobAppID, "id-admob-app");
    EXPECT_EQ(ads->AdIdList.FacebookRewardedUnitId, "id-fb-reward");
    EXPECT_TRUE(ads->configured);
    ASSERT_TRUE(promo->store_Ids);
    EXPECT_EQ(*promo->store_Ids,
              (std::vector<std::string>{"market://details?id=a", "https://example.invalid/b"}));
    ASSERT_TRUE(promo->img_Links);
    EXPECT_EQ(promo->img_Links->at(1), tf::Settings::Current().configServer + "promo/b.png");
    ASSERT_TRUE(Reader::xmlObj);
}

TEST_F(ReaderTest, TheLogNamesSizeAndStatusButNoIdentifierAndNotTheFile) {
    const std::string base = StartServer();
    // The logged size is that of the file as served, with the marker replaced. The local copy goes
    // through the same replacement before its size is compared, otherwise the byte counts would
    // differ.
    std::string file = File({FullRecord()});
    ServeConfig(file);
    // The server writes its address for "{{base}}".
    for (size_t at; (at = file.find("{{base}}")) != std::string::npos;) file.replace(at, 8, base);
    Run();
    EXPECT_EQ(log.Count("ad configuration: " + std::to_string(file.size()) + " bytes, status 200"),
              1);
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find("id-"), std::string::npos) << line;
        EXPECT_EQ(line.find("<IDs"), std::string::npos) << line;
        EXPECT_EQ(line.find(kAppId), std::string::npos) << line;
    }
}

TEST_F(ReaderTest, ASpaceAfterACommaKeepsTheSpaceAndMatchesNoNetwork) {
    StartServer();
    Attrs r = FullRecord();
    r["MainMenu"] = "UNITYADS, ADMOBINTERSTITIAL";
    r["onReward"] = "FACEBOOKREWARDED, ADMOBREWARDEDVIDEO";
    ServeConfig(File({r}));
    Run();
    // " ADMOBINTERSTITIAL" with its leading space matches no name, and the entry becomes 0 instead
    // of being dropped. Zero is Facebook among interstitials and Unity among rewarded ads, so the
    // lists still have two entries each.
    EXPECT_EQ(Interstitials(ads, 0), (std::vector{UNITY, FB}));
    EXPECT_EQ(Rewarded(ads, 3), (std::vector{R_FB, R_UNITY}));
}

TEST_F(ReaderTest, AMissingRequiredAttributeEndsTheAdsPartFromThere) {
    struct Case {
        const char* missing;
        std::vector<int> slotsSet;  // interstitial slots configured before it
        bool rewarded, native, ids;
    };
    // The rows follow the order in which the attributes are taken. Without OnFailure, slots 0 and
    // 1 are already set and stay so, while slots 2 and 4, the rewarded and native lists and the
    // identifiers are not reached.
    const Case cases[] = {
        {"MainMenu", {}, false, false, false},
        {"OnFailure", {0, 1}, false, false, false},
        {"onReward", {0, 1, 2, 4}, false, false, false},
        {"onNative", {0, 1, 2, 4}, true, false, false},
        {"AdmobAppID", {0, 1, 2, 4}, true, true, false},
        {"UnityadsAppID", {0, 1, 2, 4}, true, true, false},
    };
    StartServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // A new store for each case; otherwise identifiers written in one case would still be
        // found by HasId in the next.
        tf::PlayerPrefs::Use(tf::PreferenceStore::InMemory());
        ServeConfig(File({Without(FullRecord(), {c.missing})}));
        Run();
        for (int s : {0, 1, 2, 4}) {
            const bool set = std::count(c.slotsSet.begin(), c.slotsSet.end(), s) > 0;
            EXPECT_EQ(bool(Interstitials(ads, s)), set) << "slot " << s;
        }
        EXPECT_EQ(bool(Rewarded(ads, 3)), c.rewarded);
        EXPECT_EQ(bool(Natives(ads, 3)), c.native);
        // In the last two rows the identifier for position 0 is in the file, yet its key is
        // absent: nothing is stored there until the required identifiers have been found.
        EXPECT_EQ(HasId(0), c.ids);  // no identifiers: no network starts
        // Any list taken configures the controller.
        EXPECT_EQ(ads->configured, !c.slotsSet.empty() || c.ids);
        ASSERT_TRUE(promo->store_Ids);  // the pop-up's part stands on its own
        // Run creates a new controller, pop-up and reader for each case, so the old ones are
        // destroyed and one frame is run first.
        for (auto* o : {ads->gameObject(), promo->gameObject(), reader->gameObject()})
            tf::Destroy(o);
        world.Step(0.02f);
    }
}

TEST_F(ReaderTest, WithoutFacebookAttributesTheOthersStartAndFacebookKeysAreEmpty) {
    StartServer();
    ServeConfig(File({Without(FullRecord(), {"FacebookInterstitialUnitId", "FacebookRewardedUnitId",
                                             "FacebookNativeId", "FacebookBannerId"})}));
    Run();
    EXPECT_EQ(ads->AdIdList.AdmobInterstitialAdUnitID, "id-admob-inter");
    EXPECT_EQ(ads->AdIdList.ApplovinID, "id-applovin");
    EXPECT_EQ(ads->AdIdList.UnityadsAppID, "id-unity");
    EXPECT_EQ(ads->AdIdList.FacebookInterstitialUnitId, "");
    // Positions 7 to 10 are the Facebook identifiers. Being optional, they are stored empty when
    // absent and do not end the reading as a required attribute would.
    for (int n = 7; n <= 10; ++n) {
        EXPECT_TRUE(HasId(n));
        EXPECT_EQ(Id(n), "");
    }
}

TEST_F(ReaderTest, ASecondRecordReplacesTheFirstButKeepsItsFacebookIdentifiers) {
    StartServer();
    // The two attributes left out show what survives from the first record: its rewarded
    // identifier and its two store links.
    Attrs second = Without(FullRecord(), {"FacebookRewardedUnitId", "storeLink"});
    second["MainMenu"] = "APPLOVININTERSTITIAL";
    second["FacebookInterstitialUnitId"] = "id-fb-inter-2";
    second["AdmobInterstitialAdUnitID"] = "id-admob-inter-2";
    ServeConfig(File({FullRecord(), second}));
    Run();
    // The second record's list replaces the first one, {ADMOB, UNITY}, and is not appended to it.
    EXPECT_EQ(Interstitials(ads, 0), (std::vector{APPLOVIN}));
    EXPECT_EQ(Id(0), "id-admob-inter-2");
    EXPECT_EQ(Id(7), "id-fb-inter-2");
    EXPECT_EQ(Id(8), "id-fb-reward");  // only the first record carries it
    EXPECT_EQ(promo->store_Ids->size(), 2u);
}

TEST_F(ReaderTest, DuplicateAttributesTakeTheFirst) {
    StartServer();
    // MainMenu is removed first, so the two inserted below are the only ones in the record.
    Attrs r = Without(FullRecord(), {"MainMenu"});
    std::string rec = Record(r);
    // The offset 4 is the length of "<IDs", which puts the pair straight after the element name.
    // XML forbids a repeated attribute, but the reader accepts it and uses the first value.
    rec.insert(rec.find("<IDs") + 4, " MainMenu=\"UNITYADS\" MainMenu=\"ADMOBINTERSTITIAL\"");
    ServeConfig("<Config>\n" + rec + "</Config>\n");
    Run();
    EXPECT_EQ(Interstitials(ads, 0), (std::vector{UNITY}));
}

TEST_F(ReaderTest, FilesThatConfigureNothing) {
    struct Case {
        const char* what;
        std::string file;
        // Null means that the case expects no particular warning: those files are well-formed and
        // merely have no IDs element directly under the root.
        const char* logPart;  // in a warning
    };
    // The complete record stands before the nesting, so the case also shows that a file over the
    // limit is refused whole, not read up to the point where it gets too deep.
    std::string deep = "<Config>" + Record(FullRecord());
    // The root is level 1, so 32 nested elements reach level 33, one more than the limit.
    for (int i = 0; i < 32; ++i) deep += "<n>";
    for (int i = 0; i < 32; ++i) deep += "</n>";
    deep += "</Config>";
    const Case cases[] = {
        {"no IDs child", "<Config><Other MainMenu=\"UNITYADS\"/></Config>", nullptr},
        {"IDs below the root's children",
         "<Config><Wrap>" + Record(FullRecord()) + "</Wrap></Config>", nullptr},
        {"not well-formed", "<Config>" + Record(FullRecord()), "XML: "},
        {"nested too deep", deep, "nested deeper than 32"},
        {"not XML", "{\"MainMenu\": \"UNITYADS\"}", "XML: "},
    };
    StartServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        ServeConfig(c.file);
        Run();
        EXPECT_TRUE(NothingConfigured());
        EXPECT_FALSE(log.Has("Error"));  // no defaults either
        if (c.logPart) {
            EXPECT_EQ(log.CountContaining(c.logPart), 1);
        }
        for (auto* o : {ads->gameObject(), promo->gameObject(), reader->gameObject()})
            tf::Destroy(o);
        world.Step(0.02f);
    }
}

// The accepted side of the limit: the root and 31 elements make exactly 32 levels. If the limit
// changes, this test and the "nested too deep" case must change together.
TEST_F(ReaderTest, NestingUpToTheLimitIsRead) {
    StartServer();
    std::string file = "<Config>" + Record(FullRecord());
    for (int i = 0; i < 31; ++i) file += "<n>";  // the root is the first level
    for (int i = 0; i < 31; ++i) file += "</n>";
    ServeConfig(file + "</Config>");
    Run();
    EXPECT_EQ(Interstitials(ads, 0), (std::vector{ADMOB, UNITY}));
}

TEST_F(ReaderTest, DownloadErrorsGiveTheDefaultListsAndTheStoredIdentifiers) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // The cases with an unusable address force the state to Online. Otherwise the reader could
    // take the path for no network, which gives no defaults, instead of the failed download meant
    // here.
    const Case cases[] = {
        {"HTTP 404", [this] { StartServer(); }},  // nothing served at the address
        {"no server",
         [this] { UseServer("http://127.0.0.1:1/", tf::ReachabilityOverride::Online); }},
        {"cleartext to a remote host",
         [this] { UseServer("http://config.example.invalid/", tf::ReachabilityOverride::Online); }},
        {"not http", [this] { UseServer("ftp://127.0.0.1/", tf::ReachabilityOverride::Online); }},
        {"file over the size cap",
         [this] {
             StartServer();
             // 300 << 10 is 307200 characters of XML comment after a valid record, so the size
             // alone makes the download fail.
             ServeConfig(File({FullRecord()}) + "<!--" + std::string(300 << 10, 'x') + "-->");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        // The store is replaced before the three values are written, since they must land in the
        // one the reader will use.
        tf::PlayerPrefs::Use(tf::PreferenceStore::InMemory());
        tf::PlayerPrefs::SetString("ID_0", "kept-admob-inter");
        tf::PlayerPrefs::SetString("ID_5", "kept-unity");
        tf::PlayerPrefs::SetString("ID_9", "kept-fb-native");
        c.arrange();
        Run();
        // A failed download still counts as being online; only the missing network clears this
        // flag.
        EXPECT_TRUE(AdsSequence::Internet_Available);
        EXPECT_EQ(log.Count("Error"), 1);
        ExpectDefaults();
        EXPECT_EQ(ads->AdIdList.AdmobInterstitialAdUnitID, "kept-admob-inter");
        EXPECT_EQ(ads->AdIdList.UnityadsAppID, "kept-unity");
        EXPECT_EQ(ads->AdIdList.FacebookNativeId, "");  // stored only, never read back
        for (auto* o : {ads->gameObject(), promo->gameObject(), reader->gameObject()})
            tf::Destroy(o);
        world.Step(0.02f);
    }
}

TEST_F(ReaderTest, AFailedDownloadAtTheFirstLaunchHasListsButNoIdentifiers) {
    StartServer();
    Run();
    ExpectDefaults();
    // Reading back identifiers that were never stored gives empty strings and must not create
    // their keys.
    for (int n : {0, 1, 2, 4, 5, 7, 8}) EXPECT_FALSE(HasId(n)) << n;
    EXPECT_EQ(ads->AdIdList.AdmobInterstitialAdUnitID, "");
    EXPECT_EQ(ads->AdIdList.UnityadsAppID, "");
    EXPECT_EQ(ads->AdIdList.ApplovinID, "");
    EXPECT_EQ(ads->AdIdList.FacebookInterstitialUnitId, "");
}

TEST_F(ReaderTest, WithoutAnyNetworkNothingIsConfiguredNotEvenTheDefaults) {
    StartServer();
    ServeConfig(File({FullRecord()}));
    // The file is being served, so the offline state alone is what stops the configuration.
    UseServer(tf::Settings::Current().configServer, tf::ReachabilityOverride::Offline);
    // Set to true first, so that the false expected below must have been written by the reader.
    AdsSequence::Internet_Available = true;
    Run();
    EXPECT_EQ(log.Count("Internet Not Available..."), 1);
    EXPECT_FALSE(AdsSequence::Internet_Available);
    EXPECT_FALSE(log.Has("Error"));
    EXPECT_TRUE(NothingConfigured());
    EXPECT_FALSE(ads->configured);
}

TEST_F(ReaderTest, AFailedDownloadWithoutAControllerOnlyLogs) {
    StartServer();
    Run(/*withAds=*/false);
    // The failure is logged once even though there is no controller to take the default lists.
    // ExpectDefaults cannot be used here because it dereferences the controller.
    EXPECT_EQ(log.Count("Error"), 1);
    EXPECT_FALSE(promo->store_Ids);
}

TEST_F(ReaderTest, AGoodFileWithoutAControllerStillConfiguresThePopUp) {
    StartServer();
    ServeConfig(File({FullRecord()}));
    Run(/*withAds=*/false);
    ASSERT_TRUE(promo->store_Ids);
    // Storing the identifiers belongs to the controller's part: the file holds them, but without a
    // controller no key is written.
    EXPECT_FALSE(HasId(0));
}

TEST_F(ReaderTest, WithoutAPopUpTheAdsAreStillConfigured) {
    StartServer();
    ServeConfig(File({FullRecord()}));
    // With no pop-up, promo stays null and Run skips its wait for the pictures.
    Run(/*withAds=*/true, /*withPromo=*/false);
    EXPECT_EQ(Interstitials(ads, 0), (std::vector{ADMOB, UNITY}));
    EXPECT_EQ(Id(0), "id-admob-inter");
}

}  // namespace
}  // namespace game::test
