// Pickups: a player walking into an item takes it (the item hides, its effect shows, its reward
// goes through the player's pickup manager) and the item comes back after its delay; the
// manager turns rewards into score, healing and a gun held for a while.
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "game/combat/HealthController.h"
#include "game/frontend/UiText.h"
#include "game/missions/GivePlayerReward.h"
#include "game/missions/PickableItem.h"
#include "game/missions/PickupManager.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

// The two places are 10 m apart and an item's box is 1.5 m wide, so a body at kAway doesn't touch
// an item.
const tf::Vector3 kItemAt{40, 0, 40};
const tf::Vector3 kAway{40, 0, 30};

class Pickups : public GameFixture {
protected:
    tf::GameObject* player = nullptr;
    PickupManager* manager = nullptr;
    HealthController* health = nullptr;
    tf::GameObject* gun = nullptr;

    Pickups() {
        // The target is far above what these tests score, so a reward doesn't end the level by
        // accident. The test that wants that lowers PointsToGain itself.
        StartLevel({.target = 100000});
        player = MakePlayer("Walker", true);
        manager = player->GetComponent<PickupManager>();
        health = player->GetComponent<HealthController>();
        // Kept as a separate pointer, so tests can look at the part without going through the
        // manager's list.
        gun = manager->GunItems[0].get();
    }

    // A "Player" body away from the items, with health and (if asked) a pickup manager holding
    // one gun part.
    tf::GameObject* MakePlayer(const std::string& name, bool withManager,
                               const std::string& tag = "Player") {
        tf::GameObject* g = tf::GameObject::Create(name);
        g->tag = tag;
        g->transform()->SetPosition(kAway);
        g->AddComponent<tf::CharacterController>();
        g->AddComponent<HealthController>()->MaxHealth = 100;
        // The part goes into the list before the Step below, because the manager puts its gun
        // parts away in its first frame. A part added later would still be showing.
        if (withManager) {
            auto* m = g->AddComponent<PickupManager>();
            tf::GameObject* part = tf::GameObject::Create("GunPart");
            part->transform()->SetParent(g->transform());
            m->GunItems.push_back(part);
        }
        Step();
        return g;
    }

    struct Item {
        PickableItem* item;
        tf::GameObject* visible;
        tf::GameObject* effect;
        tf::BoxCollider* box;
    };
    // Builds the item switched off and activates it only when the collider, the child objects and
    // the fields are in place, so the behaviour doesn't start with half of them set. The item
    // stands at kItemAt, so keep players away from there until the test wants a pickup.
    Item MakeItem(ItemType reward, int points, float resetTime = 5) {
        tf::GameObject* g = tf::GameObject::Create("Pickup");
        g->transform()->SetPosition(kItemAt);
        g->SetActive(false);
        auto* box = g->AddComponent<tf::BoxCollider>();
        box->SetSize({1.5f, 2, 1.5f});
        box->SetIsTrigger(true);
        tf::GameObject* visible = tf::GameObject::Create("Item");
        visible->transform()->SetParent(g->transform());
        tf::GameObject* effect = tf::GameObject::Create("HitEffect");
        effect->transform()->SetParent(g->transform());
        effect->SetActive(false);
        auto* p = g->AddComponent<PickableItem>();
        p->Reward = reward;
        p->RewardPoints = points;
        p->ResetTime = resetTime;
        p->Item = visible;
        p->HitEffect = effect;
        g->SetActive(true);
        Step();
        return {p, visible, effect, box};
    }

    // Places the body straight on the item, with no path between. The two steps give physics time
    // to notice the overlap and the item time to react to it.
    void WalkInto(tf::GameObject* who) {
        who->transform()->SetPosition(kItemAt);
        Step(2);
    }
    void WalkAway(tf::GameObject* who) {
        who->transform()->SetPosition(kAway);
        Step(2);
    }
    // Being available takes all four together: item visible, effect hidden, collider on and not
    // marked as taken. A test that expects false should check the parts one by one, as one
    // difference is enough.
    static bool Available(const Item& i) {
        return i.visible->activeSelf() && !i.effect->activeSelf() && i.box->enabled() &&
               !i.item->taken();
    }
    std::string Floating() const { return Text(gm->FloatingScoreText); }
};

TEST_F(Pickups, TakingAnItemHidesItGivesItsRewardAndItComesBackAfterItsDelay) {
    Item coin = MakeItem(ItemType::Coins, 50, 3);
    ASSERT_TRUE(Available(coin));
    const int before = GameManager::levelScore;
    WalkInto(player);
    EXPECT_TRUE(coin.item->taken());
    EXPECT_FALSE(coin.visible->activeSelf());
    EXPECT_TRUE(coin.effect->activeSelf());
    EXPECT_FALSE(coin.box->enabled());
    EXPECT_EQ(GameManager::levelScore, before + 50);
    EXPECT_EQ(Floating(), "+50");
    // Touching the taken item gives nothing.
    WalkAway(player);
    WalkInto(player);
    EXPECT_EQ(GameManager::levelScore, before + 50);
    // The player leaves before the delay is over, so the item can be seen back in place instead of
    // being taken again at once.
    WalkAway(player);
    // 2.5 s and the few steps of walking stay below the 3 s delay. The next 0.6 s goes past it.
    Run(2.5f);
    EXPECT_TRUE(coin.item->taken());
    Run(0.6f);
    EXPECT_TRUE(Available(coin));
    // The countdown is refilled on return, so the next pickup waits the full delay again.
    EXPECT_FLOAT_EQ(coin.item->timeLeft(), 3);
    WalkInto(player);
    EXPECT_EQ(GameManager::levelScore, before + 100);
}

TEST_F(Pickups, EachRewardScoresThroughTheLevelControllerWhateverItsPoints) {
    struct Case {
        ItemType reward;
        int points;
        int score;          // added to the level score
        float healthAfter;  // from 40 of 100
        bool gunShown;
        const char* logLine;  // or null
    };
    // Only coins score their own points. Healing scores 100 and a gun 150, whatever the item says.
    // The points of a heal go to health instead: 40 + 30 = 70, while 40 + 500 stops at the maximum
    // of 100.
    const Case cases[] = {
        {ItemType::Coins, 0, 0, 40, false, nullptr},
        {ItemType::Coins, 75, 75, 40, false, nullptr},
        {ItemType::Heal, 30, 100, 70, false, "Rew: PickManager = Heal"},
        {ItemType::Heal, 500, 100, 100, false, "Rew: PickManager = Heal"},
        {ItemType::Gun, 999, 150, 40, true, "Rew: PickManager = Gun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << ItemTypeName(c.reward) << " " << c.points);
        health->CurrentHealth = 40;
        gun->SetActive(false);
        // Hiding the part by hand doesn't end the manager's hold on the gun. Only letting its 10 s
        // pass does, and that must happen before the log and the text are cleared.
        Run(11);  // any gun from the case before has run out
        log.Clear();
        // Cleared so that a score text left by the case before can't satisfy the check below.
        ui::SetText(gm->FloatingScoreText, "");
        const int before = GameManager::levelScore;
        Item i = MakeItem(c.reward, c.points);
        WalkInto(player);
        EXPECT_EQ(GameManager::levelScore, before + c.score);
        EXPECT_EQ(Floating(), "+" + std::to_string(c.score));
        EXPECT_FLOAT_EQ(health->CurrentHealth, c.healthAfter);
        EXPECT_EQ(gun->activeSelf(), c.gunShown);
        EXPECT_EQ(manager->gunActivated(), c.gunShown);
        if (c.logLine)
            EXPECT_EQ(log.Count(c.logLine), 1);
        else
            EXPECT_EQ(log.CountContaining("Rew: PickManager"), 0);
        WalkAway(player);
        // Each case places its item at the same spot, so the old one has to go before it comes
        // back and is taken along with the next.
        tf::Destroy(i.item->gameObject());
        Step();
    }
}

// The first gun is checked on both sides of its limit, at 9.9 s and 10.1 s. In the second part 12
// s have passed since the first pickup but only 6 since the latest, so the gun still shows. It
// goes between 9.9 and 10.1 s after the latest.
TEST_F(Pickups, TheGunIsHeldForTenSecondsFromTheLatestGunPickup) {
    EXPECT_FALSE(gun->activeSelf());  // put away at the first frame
    manager->GiveReward(ItemType::Gun, 0);
    EXPECT_TRUE(gun->activeSelf());
    Run(9.9f);
    EXPECT_TRUE(gun->activeSelf());
    Run(0.2f);
    EXPECT_FALSE(gun->activeSelf());
    EXPECT_FALSE(manager->gunActivated());
    // The time is set back to the full 10 s when the gun is put away, ready for the next pickup.
    EXPECT_FLOAT_EQ(manager->gunTimeLeft(), 10);

    manager->GiveReward(ItemType::Gun, 0);
    Run(6);
    manager->GiveReward(ItemType::Gun, 0);  // a second gun restarts the time
    Run(6);
    EXPECT_TRUE(gun->activeSelf());
    Run(3.9f);
    EXPECT_TRUE(gun->activeSelf());
    Run(0.2f);
    EXPECT_FALSE(gun->activeSelf());
}

TEST_F(Pickups, AGunWithoutPartsStillScores) {
    // With no parts to show, the gun is not counted as activated, but its 150 points are still
    // given.
    manager->GunItems.clear();
    const int before = GameManager::levelScore;
    manager->GiveReward(ItemType::Gun, 0);
    EXPECT_EQ(GameManager::levelScore, before + 150);
    EXPECT_FALSE(manager->gunActivated());
    manager->GiveReward(ItemType(7), 10);  // not a reward: nothing
    EXPECT_EQ(GameManager::levelScore, before + 150);
}

TEST_F(Pickups, APlayerWithoutAPickupManagerTakesNothingAndTheItemStays) {
    WalkAway(player);
    // Clears kAway, where MakePlayer puts each new body.
    player->transform()->SetPosition({0, 0, -40});
    tf::GameObject* bare = MakePlayer("Bare", false);
    // Each of the two lacks one condition: the first has the tag but no manager, the second a
    // manager but the wrong tag. Both must fail for the item to stay.
    tf::GameObject* enemy = MakePlayer("Other", true, "Enemy");
    Item coin = MakeItem(ItemType::Coins, 50);
    const int before = GameManager::levelScore;
    WalkInto(bare);
    WalkInto(enemy);
    EXPECT_TRUE(Available(coin));
    EXPECT_EQ(GameManager::levelScore, before);
    WalkAway(bare);
    WalkAway(enemy);
    // Shows that the refused touches left the item in working order and that a proper player still
    // gets its reward.
    WalkInto(player);
    EXPECT_TRUE(coin.item->taken());
    EXPECT_EQ(GameManager::levelScore, before + 50);
}

TEST_F(Pickups, AnItemCanCompleteTheCareerLevel) {
    // The goal is exactly 100 away, which the fixed score for healing reaches. The item's own 5
    // points would not.
    gm->PointsToGain = GameManager::levelScore + 100;
    Item heal = MakeItem(ItemType::Heal, 5);
    WalkInto(player);
    EXPECT_TRUE(heal.item->taken());
    EXPECT_TRUE(GameManager::levelUpInProgress);
}

TEST_F(Pickups, ARewardEffectShowsWhenItsEventCallsIt) {
    tf::GameObject* holder = tf::GameObject::Create("Rewarder");
    auto* reward = holder->AddComponent<GivePlayerReward>();
    reward->GiveReward();  // nothing to show: nothing happens
    tf::GameObject* fx = tf::GameObject::Create("Sparkle");
    fx->SetActive(false);
    reward->GiveParticle = fx;
    reward->GiveReward();
    EXPECT_TRUE(fx->activeSelf());
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0);
}

}  // namespace
}  // namespace game::test
