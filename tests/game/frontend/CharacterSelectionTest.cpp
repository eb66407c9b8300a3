// The character screen's controller over the real runtime: its opening state, browsing with
// wrap-around, buying with coins, the coins video and its offer, play and home, and a later
// opening of the persistent screen; and the turntable its forms stand on.
#include <memory>

#include "game/ads/AdsSequence.h"
#include "game/frontend/CharacterSelection.h"
#include "game/frontend/Turntable.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

// Builds the screen by hand and watches it from outside: preferences show what was stored, the
// shared materials show which look is worn, and the active states of buttons and panels show which
// state the screen is in. Tests set preferences before `Open` when the opening should read them,
// and after it to stand for coins or looks earned elsewhere.
class CharacterScreen : public GameFixture {
protected:
    // Three is the smallest number at which next and previous differ from each look: from look 0,
    // next goes to 1 and previous wraps to 2. With two looks both would land on the same one.
    static constexpr int kLooks = 3;
    tf::GameObject* root = nullptr;
    CharacterSelection* cs = nullptr;
    tf::GameObject *buyBtn = nullptr, *buyPnl = nullptr, *playBtn = nullptr, *videoPnl = nullptr,
                   *pricePanel = nullptr;
    // Two shared materials (say a form's body and accent) and their texture in each look.
    tf::MaterialPtr body = tf::Material::Create({1, 1, 1, 1}),
                    accent = tf::Material::Create({1, 1, 1, 1});
    tf::TexturePtr bodyTex[kLooks], accentTex[kLooks];

    CharacterScreen() {
        EnterScene("MainMenu");
        for (int k = 0; k < kLooks; ++k) {
            // The textures are compared by pointer, so their size and content do not matter, just
            // that each look has its own pair.
            bodyTex[k] = std::make_shared<tf::Texture>(2, 2);
            accentTex[k] = std::make_shared<tf::Texture>(2, 2);
        }
    }

    tf::GameObject* Child(tf::GameObject* parent, const std::string& name, bool active = true) {
        tf::GameObject* g = tf::GameObject::Create(name);
        g->transform()->SetParent(parent->transform());
        g->SetActive(active);
        return g;
    }

    // The screen with looks priced 0, 2500 and 5000, owned as the store says; `Start` runs.
    CharacterSelection* Open(int textureNo = 0) {
        root = tf::GameObject::Create("CharacterRoot");
        // The root stays inactive while its fields are filled. Activating it at the end starts the
        // component, which then finds its buttons, texts and looks; the frame after that completes
        // the opening.
        root->SetActive(false);
        cs = root->AddComponent<CharacterSelection>();
        buyBtn = Child(root, "Buy");
        buyPnl = Child(root, "BuyPnl", false);
        playBtn = Child(root, "Play");
        videoPnl = Child(root, "WatchVideoPanel", false);
        pricePanel = Child(root, "PricePanel");
        cs->buyBtn = buyBtn;
        cs->BuyPnl = buyPnl;
        cs->playbtn = playBtn;
        cs->watchVideoPanel = videoPnl;
        cs->scoretxt = AddText(root, "Coins");
        cs->Playerprice = AddText(pricePanel, "Price");
        cs->textureNo = textureNo;
        // Cleared first, so the list holds exactly the three looks added below whatever it started
        // with.
        cs->PlayerData.clear();
        for (int k = 0; k < kLooks; ++k) {
            Playerinfo look;
            look.PlayerId = "Player (" + std::to_string(k) + ")";
            look.Price = 2500 * k;
            // Each look pairs the same two materials with its own textures. Showing a look
            // therefore means putting two textures on materials that all looks share, and the last
            // one to do so is what is seen.
            Material_Texture b, a;
            b.Mat.Set("Body", body);
            b.Tex.Set("Body" + std::to_string(k), bodyTex[k]);
            a.Mat.Set("Accent", accent);
            a.Tex.Set("Accent" + std::to_string(k), accentTex[k]);
            look.SkinsData = {b, a};
            cs->PlayerData.push_back(look);
        }
        root->SetActive(true);
        Step();
        return cs;
    }

    // Whether the screen shows the look at `k`: the materials wear its textures.
    bool Wears(int k) const {
        // Both materials must match; a look applied to the body alone does not count as worn.
        return body->mainTexture() == bodyTex[k] && accent->mainTexture() == accentTex[k];
    }
    // The buy state (buy button and price) or the play state.
    bool OffersToBuy() const {
        // Each state also requires the other's parts to be hidden, so the two can never hold
        // together. Both are false while the confirmation or the video offer is up, since then
        // neither the buy nor the play button shows.
        return buyBtn->activeSelf() && pricePanel->activeSelf() && !playBtn->activeSelf();
    }
    bool OffersToPlay() const {
        return playBtn->activeSelf() && !buyBtn->activeSelf() && !pricePanel->activeSelf();
    }
    // The buy button's own binding: the confirmation shows, the buy button goes.
    void TapBuy() {
        buyPnl->SetActive(true);
        buyBtn->SetActive(false);
    }
};

TEST_F(CharacterScreen, OpensOnTheFirstLookOwnedWithThePlayButtonWhateverWasChosenBefore) {
    tf::PlayerPrefs::SetInt("Score", 5000);
    // The stored look, the passed index and the body's texture all point at look 2, and look 0 is
    // marked as not owned. Whatever shows look 0 as owned afterwards must come from the opening
    // itself.
    tf::PlayerPrefs::SetInt("setTexture", 2);
    tf::PlayerPrefs::SetInt("Player (0)", 0);
    body->SetMainTexture(bodyTex[2]);
    Open(/*textureNo=*/2);
    EXPECT_EQ(CharacterSelection::ins.get(), cs);
    EXPECT_EQ(cs->textureNo, 0);
    EXPECT_TRUE(Wears(0));
    EXPECT_TRUE(OffersToPlay());
    EXPECT_EQ(Pref("Player (0)"), 1) << "the first look is always owned";
    EXPECT_EQ(Pref("setTexture"), 2) << "opening stores no look";
    EXPECT_EQ(cs->scorecount(), 5000);
    EXPECT_EQ(Text(cs->scoretxt), "5000");
}

TEST_F(CharacterScreen, BrowsingWrapsAroundAtBothEndsAndShowsEachLooksStateButStoresNothing) {
    // 7 is not the index of any of the three looks, so a browse that stored its look would be
    // noticed at the end.
    tf::PlayerPrefs::SetInt("setTexture", 7);
    tf::PlayerPrefs::SetInt("Player (2)", 1);  // owned from a level's reward
    Open();
    struct Move {
        bool next;
        int look;
        bool owned;
    };
    // From look 0, previous wraps to 2 and walks down to 0; next walks up to 2 and wraps to 0; a
    // last previous wraps again. Look 1 is the one not owned, and it is reached from both
    // directions.
    const Move moves[] = {{false, 2, true}, {false, 1, false}, {false, 0, true}, {true, 1, false},
                          {true, 2, true},  {true, 0, true},   {false, 2, true}};
    for (const Move& m : moves) {
        if (m.next)
            cs->NextPlayer();
        else
            cs->PreviousPlayer();
        SCOPED_TRACE(testing::Message() << (m.next ? "next" : "previous") << " to " << m.look);
        EXPECT_EQ(cs->textureNo, m.look);
        EXPECT_TRUE(Wears(m.look));
        EXPECT_EQ(m.owned ? OffersToPlay() : OffersToBuy(), true);
        // The price is checked only for a look that is for sale, as the price panel is hidden for
        // an owned one. For look 1 it reads 2500.
        if (!m.owned) {
            EXPECT_EQ(Text(cs->Playerprice), std::to_string(2500 * m.look));
        }
    }
    EXPECT_EQ(Pref("setTexture"), 7) << "browsing alone stores no look";
}

TEST_F(CharacterScreen, BuyingTakesThePriceWhenTheCoinsCoverItAndOffersTheVideoOtherwise) {
    // The price is 5000: exactly enough coins buys and leaves 0, one more leaves 1, and one short
    // buys nothing and takes nothing.
    struct Case {
        int coins;
        bool bought;
        int left;
    } cases[] = {{5000, true, 0}, {5001, true, 1}, {4999, false, 4999}, {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coins << " coins for a look of 5000");
        // A fresh store for each case, since look 2 bought in the first one would still be owned
        // in the next.
        tf::PlayerPrefs::Use(tf::PreferenceStore::InMemory());
        tf::PlayerPrefs::SetInt("setTexture", 0);
        if (root) tf::Destroy(root);
        Open();
        // Coins earned elsewhere after the screen opened count: buying reads them again.
        tf::PlayerPrefs::SetInt("Score", c.coins);
        cs->PreviousPlayer();  // look 2, at 5000
        TapBuy();
        cs->BuyNow();
        EXPECT_FALSE(buyPnl->activeSelf());
        EXPECT_EQ(Pref("Score"), c.left);
        EXPECT_EQ(cs->scorecount(), c.left);
        if (c.bought) {
            EXPECT_EQ(Pref("Player (2)"), 1);
            EXPECT_EQ(Pref("setTexture"), 2) << "buying stores the look as the chosen one";
            EXPECT_TRUE(OffersToPlay());
            EXPECT_FALSE(videoPnl->activeSelf());
            EXPECT_EQ(Text(cs->scoretxt), std::to_string(c.left));
        } else {
            EXPECT_EQ(Pref("Player (2)"), 0);
            EXPECT_EQ(Pref("setTexture"), 0);
            EXPECT_TRUE(videoPnl->activeSelf());
            // The buy button that the tap hid stays hidden while the video offer is up; it comes
            // back when the offer closes.
            EXPECT_FALSE(buyBtn->activeSelf());
        }
    }
}

TEST_F(CharacterScreen, BuyLaterClosesTheConfirmationAndOffersTheLookAgain) {
    // 9000 coins would cover look 1 at 2500, so an unchanged score shows that the purchase was
    // declined and not that it failed.
    tf::PlayerPrefs::SetInt("Score", 9000);
    Open();
    cs->NextPlayer();
    TapBuy();
    cs->BuyLater();
    EXPECT_FALSE(buyPnl->activeSelf());
    EXPECT_TRUE(OffersToBuy());
    EXPECT_EQ(Pref("Score"), 9000);
    EXPECT_EQ(Pref("Player (1)"), 0);
}

TEST_F(CharacterScreen, AWatchedCoinsVideoPaysAThousandWithOrWithoutTheOffer) {
    // The amounts keep look 1, at 2500, out of reach throughout: 100 becomes 1100 after the first
    // video and 2100 after the second. Each `BuyNow` below therefore opens the video offer instead
    // of buying.
    tf::PlayerPrefs::SetInt("Score", 100);
    Open();
    // Without the offer open (the first look, owned): coins only, the buttons stay.
    cs->ifVideoWatched();
    EXPECT_EQ(Pref("Score"), 1100);
    EXPECT_EQ(cs->scorecount(), 1100);
    EXPECT_EQ(Text(cs->scoretxt), "1100");
    EXPECT_TRUE(OffersToPlay());
    // With the offer open after coins fell short: the offer closes and the look is for sale.
    cs->NextPlayer();
    TapBuy();
    cs->BuyNow();
    ASSERT_TRUE(videoPnl->activeSelf());
    cs->ifVideoWatched();
    EXPECT_FALSE(videoPnl->activeSelf());
    EXPECT_TRUE(OffersToBuy());
    EXPECT_EQ(Pref("Score"), 2100);
    EXPECT_EQ(Text(cs->scoretxt), "2100");
    // Declining: only an open offer closes; nothing is paid.
    TapBuy();
    cs->BuyNow();
    ASSERT_TRUE(videoPnl->activeSelf());
    cs->ifVideoNotWatched();
    EXPECT_FALSE(videoPnl->activeSelf());
    EXPECT_TRUE(OffersToBuy());
    EXPECT_EQ(Pref("Score"), 2100);
    cs->PreviousPlayer();  // the first look, owned, and no offer open
    cs->ifVideoNotWatched();
    EXPECT_TRUE(OffersToPlay()) << "no offer open: nothing changes";
}

TEST_F(CharacterScreen, WatchVideoAsksTheHubForACoinsVideoWhoseCompletionPaysTheScreen) {
    MakeHub();
    auto* ads = tf::GameObject::Create("Ads")->AddComponent<AdsSequence>();
    ads->configured = true;
    int askedSlot = -1;
    // Stands in for the ad service: it notes which slot was asked for and reports that a video is
    // showing. Nothing completes until the test calls the completion itself.
    ads->rewardedShow = [&](int slot) {
        askedSlot = slot;
        return true;
    };
    // Starts on another type, so the check below proves that the screen set it to Coins. The hub
    // uses this type when the video completes to decide who is paid.
    hub->watchVideoType = WatchVideoType::Coin2X;
    tf::PlayerPrefs::SetInt("Score", 10);
    Open();
    cs->WatchVideo();
    EXPECT_EQ(askedSlot, 3);
    EXPECT_EQ(hub->watchVideoType, WatchVideoType::Coins);
    EXPECT_EQ(Pref("Score"), 10) << "nothing before the video ends";
    // The completion runs through the hub to the open screen, which adds 1000 to the 10 coins.
    ads->onRewardedVideoAdCompleted();
    EXPECT_EQ(Pref("Score"), 1010);
    EXPECT_EQ(cs->scorecount(), 1010);
}

TEST_F(CharacterScreen, PlayStoresTheLookAndGoesToCareerOneOnTheFirstPlayElseToTheLevelSelection) {
    struct Case {
        int tutorial;
        const char* scene;
    } cases[] = {{0, "Loading"}, {1, "LevelSelection"}, {5, "LevelSelection"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Tutorial " << c.tutorial);
        EnterScene("MainMenu");
        MakeHub();
        tf::PlayerPrefs::SetInt("Tutorial", c.tutorial);
        // Values other than 0 make the reset visible: a first play must bring both to 0, a later
        // one must leave 3 and 1 alone.
        tf::PlayerPrefs::SetInt("CurrentLevel", 3);
        tf::PlayerPrefs::SetInt("LevelType", 1);
        tf::PlayerPrefs::SetInt("Player (2)", 1);
        Open();
        // Keeps the screen alive through the scene change made by `play`, so that the test can
        // destroy it itself afterwards.
        DontDestroyOnLoad(root);
        cs->PreviousPlayer();
        cs->play();
        Step();
        EXPECT_EQ(tf::SceneManager::GetActiveScene().name, c.scene);
        EXPECT_EQ(Pref("setTexture"), 2);
        const bool first = c.tutorial == 0;
        EXPECT_EQ(Pref("CurrentLevel"), first ? 0 : 3);
        EXPECT_EQ(Pref("LevelType"), first ? 0 : 1);
        // The screen and the hub both outlive scene changes. Left alive, the old hub would make
        // the next round's hub a second one, which destroys itself; the frame lets the destruction
        // take effect.
        tf::Destroy(root);
        tf::Destroy(hub->gameObject());
        Step();
    }
}

TEST_F(CharacterScreen, HomeReturnsToTheMainMenu) {
    // Starts from a scene other than the main menu, so the final check can pass only through
    // `GotoHome`.
    EnterScene("LevelSelection");
    Open();
    DontDestroyOnLoad(root);
    cs->GotoHome();
    Step();
    EXPECT_EQ(tf::SceneManager::GetActiveScene().name, "MainMenu");
}

TEST_F(CharacterScreen, ALaterOpeningShowsTheCoinsAndLooksEarnedSinceAndTheShownLookAgain) {
    tf::PlayerPrefs::SetInt("Score", 300);
    Open();
    cs->NextPlayer();
    ASSERT_TRUE(OffersToBuy());
    root->SetActive(false);
    // Meanwhile a level: its score adds coins, its skin reward grants look 1, and it dresses
    // the shared materials in the stored look.
    tf::PlayerPrefs::SetInt("Score", 4300);
    tf::PlayerPrefs::SetInt("Player (1)", 1);
    // Puts look 0 on the shared materials, so the reopened screen must dress them in look 1 again
    // and cannot rely on what it left there.
    body->SetMainTexture(bodyTex[0]);
    accent->SetMainTexture(accentTex[0]);
    root->SetActive(true);
    Step();
    EXPECT_EQ(cs->scorecount(), 4300);
    EXPECT_EQ(Text(cs->scoretxt), "4300");
    // A first opening goes back to look 0; a later one keeps the look that was shown.
    EXPECT_EQ(cs->textureNo, 1);
    EXPECT_TRUE(Wears(1));
    EXPECT_TRUE(OffersToPlay());
}

TEST_F(CharacterScreen, AScreenWithoutLooksOrWithALookOutOfRangeSaysSoAndChangesNothing) {
    tf::PlayerPrefs::SetInt("Score", 5000);
    root = tf::GameObject::Create("CharacterRoot");
    cs = root->AddComponent<CharacterSelection>();
    // Emptied before the first frame, in which the screen reports that it has no looks. This
    // screen also has no buttons, panels or texts, so the calls below must do without them.
    cs->PlayerData.clear();
    Step();
    EXPECT_EQ(log.CountContaining("no looks to show"), 1);
    cs->NextPlayer();
    cs->PreviousPlayer();
    cs->BuyNow();
    cs->buy();
    EXPECT_EQ(cs->textureNo, 0);
    EXPECT_EQ(Pref("Score"), 5000);
    Open();
    // Valid indices run from 0 to 2. The 5000 coins would pay for any look, so the unchanged score
    // shows that the index is checked before anything is taken.
    cs->textureNo = 9;
    cs->BuyNow();
    EXPECT_EQ(log.CountContaining("look 9 is outside the 3 looks"), 1);
    EXPECT_EQ(Pref("Score"), 5000);
}

TEST_F(CharacterScreen, ATurntableTurnsUprightAtItsRate) {
    auto* t = tf::GameObject::Create("Stand")->AddComponent<Turntable>();
    t->degreesPerSecond = -30;
    Step();
    Run(1.0f);
    const tf::Vector3 fwd = t->transform()->forward();
    // No vertical part in the forward direction means the stand turned about the vertical axis
    // without tipping.
    EXPECT_NEAR(fwd.y, 0, 1e-4f);
    EXPECT_NEAR(t->angle, -30, 0.7f);
    // The heading is measured from +Z towards +X, so a turn of -30 degrees gives a forward of
    // about (-0.5, 0, 0.87). The tolerance leaves room for the extra starting frame, which at 60
    // frames a second would add half a degree.
    const float heading = std::atan2(fwd.x, fwd.z) * tf::math::kRad2Deg;
    EXPECT_NEAR(heading, -30, 0.7f);
}

}  // namespace
}  // namespace game::test
