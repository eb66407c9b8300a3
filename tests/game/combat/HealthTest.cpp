/*
 * Drives health, damage dealers and area damage through a running test world and checks the
 * results. Each actor is built inactive, configured, activated and stepped once; a test then hurts
 * it directly, through a dealer that is handed the struck transform, or by moving it into a
 * trigger sphere and stepping physics. Listeners added after that setup write what happens into
 * one list of strings, so both the order of the events and the state seen inside each can be
 * compared. The score and the level-end flags are statics of GameManager, so a test that sets a
 * flag also clears it.
 */
#include <set>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/AreaDamage.h"
#include "game/combat/DamageController.h"
#include "game/combat/HealthController.h"
#include "game/combat/ProjectileController.h"
#include "tests/game/GameFixture.h"
#include "tests/game/StandIns.h"

namespace game::test {
namespace {

class Health : public GameFixture {
protected:
    Health() {
        AddTestController("test/health", R"([{"name": "Hit", "type": "trigger"},
                                              {"name": "Dead", "type": "trigger"}])");
        StartLevel({.target = 100000});
    }

    // An actor made inactive, set up, then activated (as a scene load would).
    HealthController* MakeActor(const std::string& tag, float maxHealth, bool player = false,
                                tf::GameObject** canvasOut = nullptr) {
        tf::GameObject* g = tf::GameObject::Create(tag + "Actor");
        g->tag = tag;
        // Inactive before the components arrive, so that they wake only at SetActive(true), when
        // MaxHealth, isPlayer and the bar are already set. Awoken earlier, they would see default
        // values.
        g->SetActive(false);
        auto* anim = g->AddComponent<tf::Animator>();
        anim->controller = "test/health";
        auto* h = g->AddComponent<HealthController>();
        h->MaxHealth = maxHealth;
        h->isPlayer = player;
        h->RewardPoints = 250;
        tf::GameObject* canvas = tf::GameObject::Create("HealthCanvas");
        canvas->transform()->SetParent(g->transform());
        // Hidden at the start, so a test can tell whether a hit showed it.
        canvas->SetActive(false);
        h->HealthCanvas = canvas;
        tf::GameObject* barObj = tf::GameObject::Create("Bar");
        barObj->transform()->SetParent(canvas->transform());
        // The actor's own bar. A player given a HUD bar ends up with that one instead, as the
        // player test checks.
        h->Health_Bar = barObj->AddComponent<tf::Image>();
        if (canvasOut) *canvasOut = canvas;
        g->SetActive(true);
        // The first frame runs here, so callers get an actor at full health and can add listeners
        // without catching its setup.
        Step();
        return h;
    }

    // Logs both events in the order they are raised. Call it after any hit that should stay out of
    // the list. The listeners keep a raw pointer, so the actor must outlive its last event.
    void Record(HealthController* h) {
        h->onReceiveDamage.AddListener(
            [this, h] { events.push_back("receive at " + std::to_string(int(h->CurrentHealth))); });
        h->OnDead.AddListener([this, h] {
            const tf::GameObject* c = h->HealthCanvas.get();
            // Score and canvas are read inside the event, not after the hit. The text therefore
            // proves that the reward was already given and the bar already hidden when OnDead was
            // raised.
            events.push_back("dead, score " + std::to_string(GameManager::levelScore) +
                             (c && c->activeSelf() ? ", canvas shown" : ", canvas hidden"));
        });
    }

    std::vector<std::string> events;
};

TEST_F(Health, KillingBlowOnAnEnemyHurtsThenDiesHidesItsBarAndRewards) {
    tf::GameObject* canvas = nullptr;
    HealthController* enemy = MakeActor("Enemy", 100, false, &canvas);
    Record(enemy);
    EXPECT_EQ(enemy->CurrentHealth, 100);
    // 100 - 80 leaves 20, which is 0.2 of the bar. The next hit of 30 takes it to -10 and kills.
    enemy->ApplyDamage(80);
    EXPECT_TRUE(canvas->activeSelf()) << "the first hit shows the floating bar";
    EXPECT_FLOAT_EQ(enemy->Health_Bar->fillAmount, 0.2f);
    auto* anim = enemy->GetComponent<tf::Animator>();
    // Clears what the first hit set, so that the check on "Hit" below speaks for the killing blow
    // alone.
    anim->ResetTrigger("Hit");

    enemy->ApplyDamage(30);
    // Receivers see the raw -10; the value is brought up to 0 only after that event. A listener of
    // onReceiveDamage must therefore cope with negative health.
    EXPECT_EQ(events, (std::vector<std::string>{"receive at 20", "receive at -10",
                                                "dead, score 250, canvas hidden"}));
    EXPECT_TRUE(enemy->isDead);
    EXPECT_EQ(enemy->CurrentHealth, 0);
    EXPECT_EQ(enemy->Health_Bar->fillAmount, 0);
    EXPECT_TRUE(anim->GetBool("Hit"));
    EXPECT_TRUE(anim->GetBool("Dead"));
    EXPECT_EQ(GameManager::levelScore, 250);
}

TEST_F(Health, ADeadActorIgnoresHitsAndHealingDoesNotReviveIt) {
    HealthController* enemy = MakeActor("Enemy", 100);
    enemy->ApplyDamage(500);
    ASSERT_TRUE(enemy->isDead);
    // Attached after the kill, so the list stays empty unless a later hit raises an event.
    Record(enemy);
    auto* anim = enemy->GetComponent<tf::Animator>();
    anim->ResetTrigger("Hit");
    anim->ResetTrigger("Dead");
    enemy->Heal(50);
    // Healing moves the number from 0 to 50 but leaves isDead set, and it is isDead, not the
    // number, that makes the next hit count for nothing.
    EXPECT_EQ(enemy->CurrentHealth, 50);
    EXPECT_TRUE(enemy->isDead);
    enemy->ApplyDamage(10);
    EXPECT_EQ(enemy->CurrentHealth, 50);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(anim->GetBool("Hit"));
    EXPECT_EQ(GameManager::levelScore, 250) << "the reward is given once";
}

TEST_F(Health, HealingIsCappedAtFullHealth) {
    HealthController* enemy = MakeActor("Enemy", 100);
    enemy->ApplyDamage(20);
    // 80 + 50 would be 130; the cap brings it to 100 and the bar to exactly 1.
    enemy->Heal(50);
    EXPECT_EQ(enemy->CurrentHealth, 100);
    EXPECT_EQ(enemy->Health_Bar->fillAmount, 1);
}

TEST_F(Health, AnActorAtZeroThatIsNotYetDeadDiesWithoutTheHurtReaction) {
    HealthController* enemy = MakeActor("Enemy", 100);
    // Zero health written directly, without a hit, so isDead is still false. The next hit must
    // then go straight to death: no receive event and no "Hit" trigger, but the usual reward.
    enemy->CurrentHealth = 0;
    Record(enemy);
    enemy->ApplyDamage(5);
    EXPECT_EQ(events, (std::vector<std::string>{"dead, score 250, canvas hidden"}));
    EXPECT_FALSE(enemy->GetComponent<tf::Animator>()->GetBool("Hit"));
    EXPECT_TRUE(enemy->GetComponent<tf::Animator>()->GetBool("Dead"));
}

TEST_F(Health, APlayerUsesTheHudBarDiesOnceWithoutRewardAndNeverTogglesItsCanvas) {
    tf::GameObject* bar = tf::GameObject::Create("HudHealth");
    // The HUD bar has to exist before the actor is made, because the actor takes it over while it
    // is being set up.
    hub->imgHealthBar = bar->AddComponent<tf::Image>();
    tf::GameObject* canvas = nullptr;
    HealthController* player = MakeActor("Player", 100, true, &canvas);
    EXPECT_EQ(player->Health_Bar.get(), hub->imgHealthBar.get());
    Record(player);
    player->ApplyDamage(40);
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_FLOAT_EQ(hub->imgHealthBar->fillAmount, 0.6f);
    player->ApplyDamage(70);
    // The score stays 0 although MakeActor gives each actor 250 reward points: a player's death
    // pays nothing. The canvas reads as hidden because it was never shown.
    EXPECT_EQ(events, (std::vector<std::string>{"receive at 60", "receive at -10",
                                                "dead, score 0, canvas hidden"}));
    EXPECT_EQ(hub->imgHealthBar->fillAmount, 0);
}

TEST_F(Health, APlayerIsImmuneDuringAPowerAttackAndWhileTheLevelEnds) {
    struct Case {
        const char* name;
        bool powerAttack, levelUp, levelFail;
    };
    for (const Case& c :
         {Case{"power attack", true, false, false}, Case{"level won", false, true, false},
          Case{"level lost", false, false, true}}) {
        HealthController* player = MakeActor("Player", 100, true);
        // Added after the actor's first frame, so the immunity check has to notice a controller
        // that arrives late.
        auto* pc = player->gameObject()->AddComponent<ProjectileController>();
        pc->inPowerAttack = c.powerAttack;
        GameManager::levelUpInProgress = c.levelUp;
        GameManager::levelFailInProgress = c.levelFail;
        // Drops what the previous case's player logged; that player is still in the world.
        events.clear();
        Record(player);
        player->ApplyDamage(30);
        EXPECT_EQ(player->CurrentHealth, 100) << c.name;
        EXPECT_TRUE(events.empty()) << c.name;
        // The same hit lands once the reason is gone.
        pc->inPowerAttack = false;
        GameManager::levelUpInProgress = GameManager::levelFailInProgress = false;
        player->ApplyDamage(30);
        EXPECT_EQ(player->CurrentHealth, 70) << c.name;
    }
}

TEST_F(Health, AFormHandedHealthBeforeItsFirstFrameKeepsIt) {
    // A form switched to for the first time: awoken by its activation, then handed the old
    // form's health, then its first frame.
    tf::GameObject* form = tf::GameObject::Create("Animal");
    form->SetActive(false);
    auto* h = form->AddComponent<HealthController>();
    h->MaxHealth = 100;
    form->SetActive(true);
    // Written between waking and the first frame. If the first frame filled health without
    // looking, 40 would become 100.
    h->CurrentHealth = 40;
    Step();
    EXPECT_EQ(h->CurrentHealth, 40);
    EXPECT_EQ(h->MaxHealth, 100);
}

TEST_F(Health, TheLevelControllerHoldsTheStartingFormsHealth) {
    EnterScene("MainScene");
    MakeHub();
    GameManager* g = MakeLevel({});
    // MakeLevel builds the forms without health; give the robot one before the first frame.
    HealthController* h = robot->AddComponent<HealthController>();
    Step();
    // The level controller looks up the health during the step, so a component added after
    // MakeLevel but before that step is still found.
    EXPECT_EQ(g->HC.get(), h);
}

class Damage : public Health {
protected:
    // Returns a reference that turns false once the object is destroyed, so tests can ask whether
    // the bullet is gone; a raw pointer would dangle. The damage range keeps its defaults, which
    // give blows of 10 to 49.
    tf::Ref<tf::GameObject> Dealer(const std::string& opponent) {
        tf::GameObject* g = tf::GameObject::Create("Bullet");
        auto* d = g->AddComponent<DamageController>();
        d->OpponentTag = opponent;
        return tf::Ref<tf::GameObject>(g);
    }
};

TEST_F(Damage, ADealerHurtsTheAncestorThatHoldsHealthWhenItsTagMatches) {
    HealthController* enemy = MakeActor("Enemy", 1000);
    tf::GameObject* arm = tf::GameObject::Create("Arm");  // struck collider, untagged
    arm->transform()->SetParent(enemy->transform());
    tf::Ref<tf::GameObject> bullet = Dealer("Enemy");
    // The arm has neither health nor the right tag. The dealer climbs to the parent that holds
    // health and compares that object's tag.
    bullet->GetComponent<DamageController>()->ApplyDamage(arm->transform());
    EXPECT_GE(enemy->CurrentHealth, 1000 - 49);
    EXPECT_LE(enemy->CurrentHealth, 1000 - 10);
    EXPECT_TRUE(bullet->GetComponent<DamageController>()->spent());
    // Being spent shows at once, but the object goes only with the next step.
    Step();
    EXPECT_FALSE(bullet) << "a spent dealer removes its object";
}

TEST_F(Damage, ADealerIsNotSpentOnTheWrongTagOrOnSomethingWithoutHealth) {
    HealthController* player = MakeActor("Player", 100, true);
    tf::GameObject* wall = tf::GameObject::Create("Wall");
    wall->tag = "Enemy";  // the right tag, but nothing to hurt
    tf::Ref<tf::GameObject> bullet = Dealer("Enemy");
    // One bullet meets both failures in turn: health with the wrong tag, then the right tag
    // without health. Neither may use it up.
    bullet->GetComponent<DamageController>()->ApplyDamage(player->transform());
    bullet->GetComponent<DamageController>()->ApplyDamage(wall->transform());
    Step();
    EXPECT_TRUE(bullet);
    EXPECT_EQ(player->CurrentHealth, 100);
    EXPECT_FALSE(bullet->GetComponent<DamageController>()->spent());
}

TEST_F(Damage, AnUnspentDealerRemovesItselfAfterTenSecondsOfGameTime) {
    tf::Ref<tf::GameObject> bullet = Dealer("Enemy");
    Run(9.9f);
    EXPECT_TRUE(bullet);
    tf::Time::SetTimeScale(0);
    Run(5);
    EXPECT_TRUE(bullet) << "the countdown stands still while time is frozen";
    tf::Time::SetTimeScale(1);
    // 9.9 seconds before the freeze and 0.2 after it make 10.1 seconds of game time, just past the
    // limit. The 5 frozen seconds do not count.
    Run(0.2f);
    EXPECT_FALSE(bullet);
}

TEST_F(Damage, EveryBlowIsBetweenTheMinimumAndBelowTheMaximum) {
    tf::Random::InitState(7);
    // Enough health to survive every blow: 400 times 49 is 19600. Whole numbers of this size are
    // exact in a float, so the subtraction below gives the true damage.
    HealthController* enemy = MakeActor("Enemy", 1e6f);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        const float before = enemy->CurrentHealth;
        tf::Ref<tf::GameObject> bullet = Dealer("Enemy");
        bullet->GetComponent<DamageController>()->ApplyDamage(enemy->transform());
        seen.insert(int(before - enemy->CurrentHealth));
    }
    // 400 draws over 40 possible whole numbers, from a fixed seed, are enough to meet both ends of
    // the range.
    EXPECT_EQ(*seen.begin(), 10);
    EXPECT_EQ(*seen.rbegin(), 49);
}

class Area : public Health {
protected:
    tf::Ref<tf::GameObject> Walker(const std::string& tag, const tf::Vector3& at) {
        // 2000 health outlasts the blows of 500 dealt here, so a second entry can still be
        // measured.
        HealthController* h = MakeActor(tag, 2000);
        h->gameObject()->AddComponent<tf::CharacterController>();
        h->transform()->SetPosition(at);
        return tf::Ref<tf::GameObject>(h->gameObject());
    }
    // Leaves destroyer unset, so the component has to find the sphere on its own object and give
    // it DamageRadius. The blast sits at the origin, and walkers parked at x = 20 are well outside
    // it.
    AreaDamage* Blast(float radius) {
        tf::GameObject* g = tf::GameObject::Create("Blast");
        auto* s = g->AddComponent<tf::SphereCollider>();
        s->SetIsTrigger(true);
        auto* a = g->AddComponent<AreaDamage>();
        a->DamageRadius = radius;
        return a;
    }
    static float HealthOf(const tf::Ref<tf::GameObject>& g) {
        return g->GetComponent<HealthController>()->CurrentHealth;
    }
};

TEST_F(Area, EachEntryOfAnOpponentDeals500AndOthersAreSpared) {
    AreaDamage* blast = Blast(3);
    tf::Ref<tf::GameObject> enemy = Walker("Enemy", {20, 0, 0});
    tf::Ref<tf::GameObject> bystander = Walker("Untagged", {20, 0, 5});
    Step(2);
    EXPECT_EQ(blast->destroyer->radius(), 3) << "the sphere takes the damage radius";
    for (int entry = 1; entry <= 2; ++entry) {
        enemy->transform()->SetPosition({1, 0, 0});
        bystander->transform()->SetPosition({0, 0, 1});
        // Several steps inside the sphere still cost only 500, because damage follows the entry
        // and not the time spent inside: 1500 after the first entry, 1000 after the second.
        Step(3);
        EXPECT_EQ(HealthOf(enemy), 2000 - 500 * entry) << "entry " << entry;
        enemy->transform()->SetPosition({20, 0, 0});
        bystander->transform()->SetPosition({20, 0, 5});
        // Steps outside the sphere let the exit register, so the next move counts as a new entry.
        Step(3);
    }
    EXPECT_EQ(HealthOf(bystander), 2000);
}

TEST_F(Area, ADeadEnemyInsideTheSphereIsNotHit) {
    Blast(3);
    tf::Ref<tf::GameObject> enemy = Walker("Enemy", {20, 0, 0});
    Step();
    auto* h = enemy->GetComponent<HealthController>();
    h->ApplyDamage(5000);
    ASSERT_TRUE(h->isDead);
    h->Heal(100);  // the number rises, it stays dead
    enemy->transform()->SetPosition({0, 0, 0});
    Step(3);
    // Healed to 100 so that a blow of 500 getting through would change the number; at 0 it might
    // not show.
    EXPECT_EQ(h->CurrentHealth, 100);
}

TEST_F(Area, AnEditorSetSphereKeepsItsRadius) {
    tf::GameObject* g = tf::GameObject::Create("Blast");
    auto* s = g->AddComponent<tf::SphereCollider>();
    s->SetIsTrigger(true);
    s->SetRadius(7);
    auto* a = g->AddComponent<AreaDamage>();
    // A sphere assigned before the first frame counts as set up by hand, so its 7 is not
    // overwritten by DamageRadius.
    a->destroyer = s;
    Step();
    EXPECT_EQ(s->radius(), 7);
}

}  // namespace
}  // namespace game::test
