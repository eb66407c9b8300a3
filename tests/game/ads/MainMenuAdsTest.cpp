// The shipped main menu against the local ad server serving the shipped sample folder: the
// menu's reader configures the controller and the pop-up, the pictures land in the cache, and
// the pop-up's buttons close it and open the promoted game's store page.
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/GameSetup.h"
#include "engine/platform/System.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "game/ads/PromoCache.h"
#include "tests/game/ads/AdServerFixture.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// SetUp prepares the folder, server and settings but builds no world, so a test can still change
// the settings before it calls Boot. After that, Step drives the frames in which downloads and
// taps take effect.
class MainMenuAds : public ::testing::Test {
protected:
    // The process id and test name keep tests running in parallel out of each other's picture
    // cache.
    fs::path dir = fs::temp_directory_path() /
                   ("triform-menu-ads-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<AdServer> server;
    std::unique_ptr<tf::World> world;
    std::vector<std::string> opened;
    tf::LogCapture log;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        tf::DataFolder::SetPath(dir.string());
        tf::PlayerPrefs::Use(tf::PreferenceStore::InMemory());
        tf::Screen::SetSize(1920, 1080);
        // Store pages are recorded here instead of being opened, and true reports success to the
        // caller.
        tf::System::SetOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        server = std::make_unique<AdServer>(TRIFORM_SOURCE_DIR "/tools/adserver/sample");
        ASSERT_FALSE(server->base().empty());
        tf::Settings s;
        // The address exists only once the server has been created, so the settings follow it.
        s.configServer = server->base();
        s.applicationId = "com.example.triform";  // the sample's file
        s.reachability = tf::ReachabilityOverride::Online;
        tf::Settings::SetCurrent(s);
    }
    void TearDown() override {
        // The world goes first, while the server, opener, settings and preferences its objects may
        // use still exist. The opener captures this fixture, so it must be cleared before the
        // fixture is destroyed.
        world.reset();
        server.reset();
        tf::System::SetOpener({});
        tf::Settings::SetCurrent(tf::Settings{});
        tf::PlayerPrefs::Use(nullptr);
        fs::remove_all(dir);
    }
    void Boot() {
        world = std::make_unique<tf::World>();
        tf::app::Options o;
        o.contentDir = TRIFORM_CONTENT_DIR;
        tf::app::AssembleGameWorld(*world, o);
        std::string error;
        ASSERT_TRUE(tf::app::LoadFirstScene(*world, o, &error)) << error;
    }
    // Fixed steps: the world is in lockstep, so each transfer ends at the frame after it began.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) world->Step(1.0f / 60.0f);
    }
    // Tests activity in the hierarchy, so a picture under an inactive parent counts as hidden.
    // With no pop-up in the scene the answer is false.
    static bool Shown() {
        const Promo_Image* p = Promo_Image::ins.get();
        return p && p->promoImage && p->promoImage->gameObject()->activeInHierarchy();
    }
    // Takes a path relative to the pop-up, such as "PromoPicture/Close", and fails the test if
    // nothing there accepts the tap. The two frames let the press take effect before the caller
    // checks.
    void Tap(const std::string& below) {
        ASSERT_TRUE(tf::EventSystem::Find()->TapPath("UIManager/HubCanvas/PromoPopUp/" + below))
            << below;
        Step(2);
    }
};

TEST_F(MainMenuAds, TheMenuDownloadsTheSampleConfigurationAndItsPictures) {
    Boot();
    // Ten frames cover the configuration download and the picture downloads that can only start
    // after it, as each transfer needs just one frame to end.
    Step(10);
    AdsSequence* ads = AdsSequence::instance.get();
    ASSERT_NE(ads, nullptr);
    EXPECT_TRUE(AdsSequence::Internet_Available);
    EXPECT_EQ(Interstitials(ads, 0), (std::vector{2, 1, 0}));  // AdMob, Unity Ads, Facebook
    EXPECT_EQ(Rewarded(ads, 3), (std::vector{1, 0, 2}));
    EXPECT_EQ(tf::PlayerPrefs::GetString("ID_2"), "sandbox-admob-banner");
    Promo_Image* promo = Promo_Image::ins.get();
    ASSERT_NE(promo, nullptr);
    ASSERT_TRUE(promo->store_Ids);
    EXPECT_EQ(promo->store_Ids->size(), 3u);
    EXPECT_FALSE(promo->isDownloading());
    for (int n = 0; n < 3; ++n) {
        // The cached file names are read from the preferences, ImageName_0 to ImageName_2, one for
        // each of the three store links.
        const std::string name = tf::PlayerPrefs::GetString("ImageName_" + std::to_string(n));
        EXPECT_TRUE(tf::DataFolder::FileExists(PromoCache::Folder() + "/" + name)) << n;
    }
    // Finishing the downloads must not open the pop-up; that takes a call to showPopUp.
    EXPECT_FALSE(Shown());
}

TEST_F(MainMenuAds, ThePopUpClosesAndOpensTheDrawnGamesStorePage) {
    Boot();
    Step(10);
    Promo_Image* promo = Promo_Image::ins.get();
    ASSERT_NE(promo, nullptr);
    promo->showPopUp();
    Step(1);
    ASSERT_TRUE(Shown());
    Tap("PromoPicture/Close");
    EXPECT_FALSE(Shown());
    // Closing hides the pop-up without visiting the store, which also leaves the list empty for
    // the count after Play.
    EXPECT_TRUE(opened.empty());

    promo->showPopUp();
    Step(1);
    ASSERT_TRUE(Shown());
    // Noted while the picture is still on screen, so the checks after the tap refer to the game
    // that was shown. If 1 was drawn, the opened page must be store_Ids->at(1) and Imageclick_1
    // must be 1, the preferences having started empty.
    const int drawn = promo->random_No;
    Tap("PromoPicture/Play");
    EXPECT_FALSE(Shown());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], promo->store_Ids->at(size_t(drawn)));
    EXPECT_EQ(tf::PlayerPrefs::GetInt("Imageclick_" + std::to_string(drawn)), 1);
}

TEST_F(MainMenuAds, AnOfflineMenuConfiguresNothing) {
    tf::Settings s = tf::Settings::Current();
    s.reachability = tf::ReachabilityOverride::Offline;
    // Must come before Boot, because the menu's reader runs in the frames that follow it.
    tf::Settings::SetCurrent(s);
    Boot();
    Step(10);
    EXPECT_EQ(log.Count("Internet Not Available..."), 1);
    ASSERT_NE(AdsSequence::instance.get(), nullptr);
    // The result is an optional, so this checks that no list was ever set, which differs from a
    // list that is empty.
    EXPECT_FALSE(Interstitials(AdsSequence::instance.get(), 0));
    ASSERT_NE(Promo_Image::ins.get(), nullptr);
    EXPECT_FALSE(Promo_Image::ins->store_Ids);
}

}  // namespace
}  // namespace game::test
