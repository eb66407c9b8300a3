// The shipped character screen through the real scene flow, tapped through the touch layer: the
// coin balance it shows, browsing and buying a look, the coins video offer, and play: the first
// play straight into Career 1, a later one through the level selection into a level that
// dresses the forms in the bought look.
#include "engine/kits/HeroModels.h"
#include "engine/kits/MaterialLibrary.h"
#include "engine/scene/AssetRef.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsSequence.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

class ShippedShop : public ShippedGame {
protected:
    static std::string Shop(const std::string& below) { return Hub("CharacterRoot/" + below); }

    // The main menu of a returning player (language chosen, consent given) with `coins`.
    void BootMenu(int coins, bool tutorialDone) {
        tf::PlayerPrefs::SetInt("Lang", 1);
        tf::PlayerPrefs::SetInt("Policy", 2);
        tf::PlayerPrefs::SetInt("Score", coins);
        tf::PlayerPrefs::SetInt("Tutorial", tutorialDone ? 1 : 0);
        Boot();
        Run(0.2f);
        ASSERT_EQ(Scene(), "MainMenu");
    }
    void OpenShop() {
        Tap(Hub("MainMenuRoot/Buttons/Character"));
        ASSERT_TRUE(Shown(Hub("CharacterRoot")));
    }
    std::string TextAt(const std::string& path) const {
        const tf::GameObject* g = Find(path);
        const auto* t = g ? g->GetComponent<tf::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    static tf::TexturePtr Texture(const std::string& name) {
        std::string error;
        auto t =
            std::static_pointer_cast<tf::Texture>(tf::AssetRegistry::Load("texture", name, error));
        EXPECT_NE(t, nullptr) << error;
        return t;
    }
};

TEST_F(ShippedShop, TheScreenShowsTheBalanceTheLevelSelectionShows) {
    BootMenu(5000, true);
    OpenShop();
    EXPECT_EQ(TextAt(Shop("Coins")), "5000");
    Tap(Shop("Home"));
    ASSERT_EQ(Scene(), "MainMenu");
    EXPECT_TRUE(Shown(Hub("MainMenuRoot")));
    EXPECT_FALSE(Shown(Hub("CharacterRoot")));
    Tap(Hub("MainMenuRoot/Buttons/Play"));
    ASSERT_EQ(Scene(), "LevelSelection");
    EXPECT_EQ(TextAt("Canvas/Score"), "5000");
}

TEST_F(ShippedShop, ItsButtonsAreTouchSizedAndKeepApart) {
    BootMenu(0, true);
    OpenShop();
    auto rectOf = [&](const std::string& path) {
        const tf::GameObject* g = Get(path);
        const auto* rt = g ? g->GetComponent<tf::RectTransform>() : nullptr;
        return rt ? rt->screenRect() : tf::Rect{};
    };
    auto overlap = [](const tf::Rect& a, const tf::Rect& b) {
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    };
    // The buy and play buttons share one place: a look shows one of them.
    const std::vector<std::string> row = {"Home", "Previous", "PricePanel", "Next", "Buy"};
    for (const char* p :
         {"Home", "Previous", "Next", "Buy", "Play", "BuyPnl/Dialog/Yes", "BuyPnl/Dialog/No",
          "WatchVideoPanel/Dialog/Yes", "WatchVideoPanel/Dialog/No"}) {
        const tf::Rect r = rectOf(Shop(p));
        EXPECT_GE(r.width, 96) << p;
        EXPECT_GE(r.height, 96) << p;
    }
    for (size_t i = 0; i < row.size(); ++i)
        for (size_t j = i + 1; j < row.size(); ++j)
            EXPECT_FALSE(overlap(rectOf(Shop(row[i])), rectOf(Shop(row[j]))))
                << row[i] << " and " << row[j];
    EXPECT_EQ(rectOf(Shop("Buy")), rectOf(Shop("Play")));
    EXPECT_FALSE(overlap(rectOf(Shop("Coins")), rectOf(Shop("Title"))));
}

TEST_F(ShippedShop, ShortOfCoinsTheVideoOfferPaysAThousandAndTheLookIsOfferedAgain) {
    BootMenu(2000, true);
    // The menu's ad mediation, with a stand-in network that always has a video.
    game::AdsSequence* ads = game::AdsSequence::instance.get();
    ASSERT_NE(ads, nullptr);
    ads->configured = true;
    ads->rewardedShow = [](int slot) { return slot == 3; };
    OpenShop();
    // Before the first look: the last one, priced above the coins.
    Tap(Shop("Previous"));
    ASSERT_TRUE(Shown(Shop("Buy")));
    EXPECT_FALSE(Shown(Shop("Play")));
    const int price = std::stoi(TextAt(Shop("PricePanel/Price")));
    ASSERT_GT(price, 2000);
    Tap(Shop("Buy"));
    ASSERT_TRUE(Shown(Shop("BuyPnl")));
    Tap(Shop("BuyPnl/Dialog/Yes"));
    EXPECT_FALSE(Shown(Shop("BuyPnl")));
    ASSERT_TRUE(Shown(Shop("WatchVideoPanel")));
    Tap(Shop("WatchVideoPanel/Dialog/Yes"));
    ads->onRewardedVideoAdCompleted();
    ads->onRewardedVideoAdClosed();
    Step();
    EXPECT_EQ(Pref("Score"), 3000);
    EXPECT_EQ(TextAt(Shop("Coins")), "3000");
    EXPECT_FALSE(Shown(Shop("WatchVideoPanel")));
    EXPECT_TRUE(Shown(Shop("Buy")));
    EXPECT_TRUE(Shown(Shop("PricePanel")));
    EXPECT_EQ(Pref("Player (3)"), 0);
}

TEST_F(ShippedShop, ABoughtLookIsTheOneTheLevelDressesTheFormsIn) {
    BootMenu(5000, true);
    OpenShop();
    EXPECT_EQ(Pref("Player (0)"), 1) << "the first look is always owned";
    Tap(Shop("Next"));
    ASSERT_TRUE(Shown(Shop("Buy")));
    const int price = std::stoi(TextAt(Shop("PricePanel/Price")));
    ASSERT_LE(price, 5000);
    Tap(Shop("Buy"));
    Tap(Shop("BuyPnl/Dialog/Yes"));
    EXPECT_EQ(Pref("Player (1)"), 1);
    EXPECT_EQ(Pref("Score"), 5000 - price);
    EXPECT_EQ(TextAt(Shop("Coins")), std::to_string(5000 - price));
    EXPECT_EQ(Pref("setTexture"), 1);
    ASSERT_TRUE(Shown(Shop("Play")));
    EXPECT_FALSE(Shown(Shop("PricePanel")));

    // A later play opens the level selection, and a level from there.
    Tap(Shop("Play"));
    ASSERT_EQ(Scene(), "LevelSelection");
    Tap("Canvas/Career");
    Run(0.5f);
    Tap("Canvas/InsPnl/Play");
    ASSERT_EQ(Scene(), "Loading");
    // Whatever the shared materials wear when the level opens, it dresses its forms in the
    // stored look.
    tf::MaterialPtr robotBody = tf::MaterialLibrary::Get("HeroRobotBody");
    ASSERT_NE(robotBody, nullptr);
    robotBody->SetMainTexture(Texture("LookBody0"));
    ASSERT_TRUE(RunUntil([&] { return Scene() == "MainScene"; }, 12.0f));
    Run(0.5f);
    ASSERT_NE(GM(), nullptr);
    const auto* robot = Get("Robot") ? Get("Robot")->GetComponent<tf::RobotModel>() : nullptr;
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->bodyMaterial()->mainTexture(), Texture("LookBody1"));
    EXPECT_EQ(robot->accentMaterial()->mainTexture(), Texture("LookAccent1"));
    for (const game::Players& form : GM()->Players)
        for (const game::PlayerModifications& m : form.PlayerData) {
            ASSERT_TRUE(m.MaterialVal);
            EXPECT_EQ(m.MaterialVal->mainTexture(), m.TextureVal.at(1).shared())
                << m.MaterialVal.name();
        }
}

TEST_F(ShippedShop, TheFirstPlayGoesStraightThroughLoadingIntoCareerOne) {
    BootMenu(0, false);
    tf::PlayerPrefs::SetInt("CurrentLevel", 2);
    tf::PlayerPrefs::SetInt("LevelType", 1);
    OpenShop();
    Tap(Shop("Play"));
    ASSERT_EQ(Scene(), "Loading");
    EXPECT_EQ(Pref("CurrentLevel"), 0);
    EXPECT_EQ(Pref("LevelType"), 0);
    EXPECT_EQ(Pref("setTexture"), 0);
    ASSERT_TRUE(RunUntil([&] { return Scene() == "MainScene"; }, 12.0f));
    Run(0.5f);
    ASSERT_NE(GM(), nullptr);
    EXPECT_EQ(game::GameManager::ModeNo, int(game::LevelType::Career));
    EXPECT_EQ(game::GameManager::levelNo, 0);
    EXPECT_TRUE(Shown("CanvasHUD/TutorialPanel")) << "the tutorial runs on the first play";
}

}  // namespace
}  // namespace triform::e2e
