// Enemy craft through the real physics: the detection sphere's hand-over, attack cycles and
// cool-downs, the gun turning about its vertical axis, death, and the wreck's explosion, score and
// delayed removal.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/kits/VehicleRemoval.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/HealthController.h"
#include "game/level/GameManager.h"
#include "game/world/AIController.h"
#include "game/world/EnemyDetector.h"
#include "game/world/EnemyShipAttack.h"
#include "game/world/ExplodeAndDestroy.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

// Builds enemy craft in code, moves a player object in and out of the detection sphere and judges
// the result by counting shot clones in the world. MakeCraft() has to run before a test uses
// craft, gun or sphere, which are empty until then. Moving the player changes nothing by itself:
// frames must be stepped before the craft reacts. Wreck extends the same scene with bodies, an
// effect and a burnt skin, kills the craft or a plain vehicle, and counts frames until the object
// is gone. Expected times are in frames of 0.02 s, 50 to the second.
const tf::Vector3 kFar{0, 1, 300};  // well outside every detection sphere

class EnemyCraft : public GameFixture {
protected:
    // The player starts at kFar, so a new craft has nothing in its sphere until a test moves the
    // player in. Tests that call MakeCraft() rely on this for a shot count that starts at zero.
    EnemyCraft() {
        StartLevel({.target = 100000});
        shot = tf::GameObject::Create("CraftShot");
        shot->SetActive(false);
        player = tf::GameObject::Create("Robot");
        player->tag = "Player";
        player->transform()->SetPosition(kFar);
        player->AddComponent<tf::CharacterController>();
        playerHealth = player->AddComponent<HealthController>();
        // The visible body is a child with its own renderer. The gun aims with its help, which is
        // why the gun test can take the target away by destroying this child while the player
        // itself stays.
        tf::GameObject* body = tf::GameObject::Create("Body");
        body->transform()->SetParent(player->transform());
        body->transform()->SetLocalPosition({0, 1, 0});
        body->AddComponent<tf::MeshFilter>()->mesh = tf::Primitives::Box();
        body->AddComponent<tf::MeshRenderer>();
    }
    // Makes a quiet log part of every test here: one warning or error logged during a test fails
    // it, even when its own checks pass.
    ~EnemyCraft() override { EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0); }

    // A craft at the origin with one attack of `delay` seconds, a gun and a detection sphere.
    template <class F>
    EnemyShipAttack* MakeCraft(float delay, F&& setUp) {
        tf::GameObject* g = tf::GameObject::Create("Craft");
        g->tag = "Enemy";
        // Built switched off, so the components first wake at SetActive(true) below, when the
        // attack list, the gun, the detector link and the changes made by setUp are all in place.
        g->SetActive(false);
        // The height of 5 counts in the range: a player at {10, 1, 0} is sqrt(100 + 16), about
        // 10.8, away and so inside the default range of 20.
        g->transform()->SetPosition({0, 5, 0});
        auto* esa = g->AddComponent<EnemyShipAttack>();
        esa->DetectRange = 20;
        gun = tf::GameObject::Create("Gun");
        gun->transform()->SetParent(g->transform());
        // Tilted about x and z on purpose, so that a gun turned about more than its vertical axis
        // would lose the 20 or the 5.
        gun->transform()->SetLocalEulerAngles({20, 0, 5});
        tf::GameObject* muzzle = tf::GameObject::Create("Muzzle");
        // The muzzle hangs on the craft and not on the gun, so the spawn point stays put while the
        // gun turns.
        muzzle->transform()->SetParent(g->transform());
        muzzle->transform()->SetLocalPosition({0, 0, 1});
        EnemyProjectiles attack;
        attack.shotTemplate = shot;
        attack.spawnPoints.push_back(muzzle->transform());
        attack.attackDelay = delay;
        esa->Attacks.push_back(attack);
        esa->Shooter = gun;
        tf::GameObject* detector = tf::GameObject::Create("Detector");
        detector->transform()->SetParent(g->transform());
        // The radius is left unset here. It comes from DetectRange once the craft is active, which
        // tests check through this collider.
        sphere = detector->AddComponent<tf::SphereCollider>();
        sphere->SetIsTrigger(true);
        detector->AddComponent<EnemyDetector>()->ESA = esa;
        setUp(*esa);
        g->SetActive(true);
        craft = g;
        Step();
        return esa;
    }
    EnemyShipAttack* MakeCraft(float delay) {
        return MakeCraft(delay, [](EnemyShipAttack&) {});
    }

    void PlacePlayer(const tf::Vector3& p) { player->transform()->SetPosition(p); }
    // Counts the clones that are active now, not the shots fired so far, so comparing two counts
    // relies on clones staying in the world in between. The template does not count, as its name
    // lacks the suffix and it is inactive.
    static int Shots() {
        int n = 0;
        for (tf::GameObject* g : tf::World::Current().objects())
            if (g->name == "CraftShot(Clone)" && g->activeInHierarchy()) ++n;
        return n;
    }
    // Frames until the shot count changes (at most `frames`); -1 when it never does.
    int FramesToNextShot(int frames) {
        // The result counts steps from this call, so 1 means that the very next frame fired.
        const int before = Shots();
        for (int i = 1; i <= frames; ++i) {
            Step();
            if (Shots() != before) return i;
        }
        return -1;
    }

    tf::Ref<tf::GameObject> shot, player, craft, gun;
    tf::Ref<HealthController> playerHealth;
    tf::Ref<tf::SphereCollider> sphere;
};

TEST_F(EnemyCraft, ZeroDelayAttackFiresEveryFrameWhileThePlayerIsInside) {
    EnemyShipAttack* esa = MakeCraft(0);
    Run(0.5f);
    EXPECT_EQ(Shots(), 0);
    EXPECT_FLOAT_EQ(sphere->radius(), 20);
    PlacePlayer({10, 1, 0});
    ASSERT_EQ(FramesToNextShot(5), 1);  // the first attack at the first frame inside
    const int first = Shots();
    Step(10);
    EXPECT_EQ(Shots(), first + 10);
    EXPECT_TRUE(esa->isEnemyDetected);
    PlacePlayer(kFar);
    // Two frames let the exit reach the craft. The count is taken after them, so a shot fired
    // before the exit was noticed does not upset the comparison.
    Step(2);
    const int after = Shots();
    EXPECT_FALSE(esa->isEnemyDetected);
    EXPECT_TRUE(esa->leftCollider);
    Step(10);
    EXPECT_EQ(Shots(), after);
}

TEST_F(EnemyCraft, AttacksFollowAtTheCoolDownAndReEntryWaitsForIt) {
    EnemyShipAttack* esa = MakeCraft(1);
    PlacePlayer({10, 1, 0});
    ASSERT_GT(FramesToNextShot(3), 0);
    // At 50 frames a second the next attack waits out one second.
    const int gap = FramesToNextShot(80);
    EXPECT_GE(gap, 49);
    EXPECT_LE(gap, 52);
    // Out and back in during the cool-down: no early shot, the next one as soon as it ends.
    Step(10);
    PlacePlayer(kFar);
    Step(2);
    EXPECT_FALSE(esa->isEnemyDetected);
    EXPECT_TRUE(esa->attacking());  // the running cool-down still counts down
    PlacePlayer({10, 1, 0});
    Step(2);
    EXPECT_TRUE(esa->isEnemyDetected);
    // 10 + 2 + 2 = 14 frames of the cool-down have gone by, so about 50 - 14 = 36 are left. A
    // cool-down restarted by the re-entry would take about 50 and miss the upper bound of 38.
    const int rest = FramesToNextShot(80);
    EXPECT_GE(rest, 49 - 14);
    EXPECT_LE(rest, 52 - 14);
}

TEST_F(EnemyCraft, PlayerDeathStopsAttacksUntilHealthNoLongerReportsIt) {
    EnemyShipAttack* esa = MakeCraft(0.1f);
    PlacePlayer({10, 1, 0});
    ASSERT_GT(FramesToNextShot(3), 0);
    playerHealth->isDead = true;
    // The delay of 0.1 s is 5 frames, so from here on only the player's death holds the next
    // attack back.
    Step(5);  // the running cool-down ends
    const int before = Shots();
    Run(1);
    EXPECT_EQ(Shots(), before);
    EXPECT_TRUE(esa->isEnemyDetected);
    playerHealth->isDead = false;
    // The cool-down ended long ago, so the shot comes in the very next frame: the craft looks at
    // the flag again each time and does not remember the death, unlike the ground enemy.
    EXPECT_EQ(FramesToNextShot(2), 1);
}

TEST_F(EnemyCraft, GunTurnsOnlyAboutItsVerticalAxisAndKeepsItsAimWithoutATarget) {
    // The delay of 2 s keeps the craft in one cool-down for the rest of the test, so the turning
    // seen here happens between shots.
    MakeCraft(2);
    PlacePlayer({10, 1, 0});
    ASSERT_GT(FramesToNextShot(3), 0);
    Step(2);
    const tf::Vector3 e = gun->transform()->localEulerAngles();
    EXPECT_NEAR(e.x, 20, 0.01f);
    EXPECT_NEAR(e.z, 5, 0.01f);
    EXPECT_NEAR(e.y, 90, 3);  // the player is along +x
    // The player's body goes away: the gun neither turns nor fails.
    player->transform()->GetChild(0)->gameObject()->GetComponent<tf::MeshRenderer>()->SetEnabled(
        false);
    tf::Destroy(player->transform()->GetChild(0)->gameObject());
    Step();
    // On the opposite side a gun that still tracked the player would swing from about 90 to about
    // 270 degrees.
    PlacePlayer({-10, 1, 0});
    Step(5);
    EXPECT_NEAR(gun->transform()->localEulerAngles().y, e.y, 0.01f);
}

TEST_F(EnemyCraft, NonPlayerColliderIsIgnoredForGood) {
    EnemyShipAttack* esa = MakeCraft(0.5f);
    // A CharacterController like the player's but no Player tag, so the tag alone sets it apart at
    // its first entry.
    tf::GameObject* crate = tf::GameObject::Create("Crate");
    crate->transform()->SetPosition(kFar + tf::Vector3(5, 0, 0));
    crate->AddComponent<tf::CharacterController>();
    Step();
    crate->transform()->SetPosition({5, 1, 0});
    Step(3);
    EXPECT_FALSE(esa->isEnemyDetected);
    // Tagged while still inside, then taken out and brought back: the second entry is refused too,
    // so the verdict of the first one sticks to this collider.
    crate->tag = "Player";
    crate->transform()->SetPosition(kFar + tf::Vector3(5, 0, 0));
    Step(3);
    crate->transform()->SetPosition({5, 1, 0});
    Step(3);
    EXPECT_FALSE(esa->isEnemyDetected);
    EXPECT_EQ(Shots(), 0);
    // The real player is still seen.
    PlacePlayer({-5, 1, 0});
    Step(2);
    EXPECT_TRUE(esa->isEnemyDetected);
    // The hand-over must carry the real player's transform, not that of the crate, which has the
    // same tag by now.
    EXPECT_EQ(esa->player(), player->transform());
}

TEST_F(EnemyCraft, BothAIAndCraftSetTakeTheCraftsRangeAndInformBoth) {
    tf::Ref<AIController> ai;
    EnemyShipAttack* esa = MakeCraft(1, [&](EnemyShipAttack& e) {
        // Replaces the default of 20 before the craft wakes. The AI gets a larger range of 30, so
        // the radius shows which of the two was taken.
        e.DetectRange = 12;
        auto* a = e.gameObject()->AddComponent<AIController>();
        a->DetectRange = 30;
        ai = a;
        // The argument true includes inactive objects, which is needed because the craft is still
        // switched off while setUp runs.
        e.gameObject()->GetComponentInChildren<EnemyDetector>(true)->AI = a;
    });
    EXPECT_FLOAT_EQ(sphere->radius(), 12);
    // About 20.4 away: inside the AI's 30 but outside the craft's 12, so neither may notice the
    // player. The next position, about 10.8 away, is inside both.
    PlacePlayer({20, 1, 0});
    Step(3);
    EXPECT_FALSE(esa->isEnemyDetected);
    EXPECT_FALSE(ai->isEnemyDetected);
    PlacePlayer({10, 1, 0});
    Step(2);
    EXPECT_TRUE(esa->isEnemyDetected);
    EXPECT_TRUE(ai->isEnemyDetected);
}

// --- death and the wreck
// -----------------------------------------------------------------------------

class Wreck : public EnemyCraft {
protected:
    // Gives the craft (or, without `enemy`, a plain vehicle) a body, a wheel body, an explosion
    // and a skin; `removal` adds the traffic kit's removal.
    ExplodeAndDestroy* MakeWreck(bool enemy, bool removal) {
        if (enemy) {
            esa = MakeCraft(1);
        } else {
            craft = tf::GameObject::Create("Car");
            craft->transform()->SetPosition({0, 5, 0});
            Step();
        }
        // An enemy craft has already run a frame by now. It is switched off again so that the
        // parts added below wake together, with the explosion's fields filled in.
        craft->SetActive(false);
        body = craft->AddComponent<tf::Rigidbody>();
        // Differs from the wheel's mass of 1, so the push on each body can be told apart.
        body->SetMass(2);
        // Kinematic bodies ignore forces, so they hang still until the blast releases them.
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        craft->AddComponent<tf::BoxCollider>();
        tf::GameObject* w = tf::GameObject::Create("Wheel");
        w->transform()->SetParent(craft->transform());
        w->transform()->SetLocalPosition({3, 0, 0});
        wheel = w->AddComponent<tf::Rigidbody>();
        wheel->SetIsKinematic(true);
        wheel->SetUseGravity(false);
        w->AddComponent<tf::SphereCollider>();
        effect = tf::GameObject::Create("Blast");
        effect->transform()->SetParent(craft->transform());
        effect->SetActive(false);
        skin = craft->AddComponent<tf::MeshRenderer>();
        if (removal) craft->AddComponent<tf::VehicleRemoval>();
        auto* x = craft->AddComponent<ExplodeAndDestroy>();
        x->ExplossionEffect = effect;
        x->Force = 100;
        x->DestroyTime = 2;
        burnt = tf::Material::Create(tf::Color(0.1f, 0.1f, 0.1f, 1));
        x->DestroyedMat = tf::AssetRef<tf::Material>("Burnt", burnt);
        x->Skin = skin;
        craft->SetActive(true);
        Step();
        return x;
    }
    // Frames until the wreck is gone (at most `frames`); -1 when it stays.
    int FramesToRemoval(int frames) {
        for (int i = 1; i <= frames; ++i) {
            Step();
            // The reference turns false once the craft is destroyed, so this is the frame in which
            // it went.
            if (!craft) return i;
        }
        return -1;
    }

    // Stays null for a plain vehicle. It is a raw pointer, so it must not be used after the craft
    // has been removed, while the references below can still be tested.
    EnemyShipAttack* esa = nullptr;
    tf::Ref<tf::Rigidbody> body, wheel;
    tf::Ref<tf::GameObject> effect;
    tf::Ref<tf::MeshRenderer> skin;
    std::shared_ptr<tf::Material> burnt;
};

TEST_F(Wreck, KilledCraftStopsBlowsUpAndIsRemovedWithoutScore) {
    MakeWreck(true, false);
    PlacePlayer({10, 1, 0});
    ASSERT_GT(FramesToNextShot(3), 0);
    const int score = GameManager::levelScore;
    esa->KillEnemy();
    EXPECT_TRUE(esa->dead());
    EXPECT_FALSE(esa->isEnemyDetected);
    EXPECT_TRUE(esa->leftCollider);
    EXPECT_FALSE(esa->attacking());
    EXPECT_FALSE(sphere->enabled());
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_EQ(skin->sharedMaterial(), burnt);
    EXPECT_EQ(GameManager::levelScore, score);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FALSE(wheel->isKinematic());
    // The own body is pushed twice, the wheel once, each by Force + its mass, along up.
    EXPECT_NEAR(body->pendingForce().y, 2 * (100 + 2), 1e-3f);
    EXPECT_NEAR(wheel->pendingForce().y, 100 + 1, 1e-3f);
    Step();
    EXPECT_GT(body->velocity().y, 0);
    EXPECT_GT(wheel->velocity().y, 0);
    // A dead craft neither detects nor fires again.
    const int shots = Shots();
    // Hands the player over directly, since the disabled sphere can no longer do it: the craft
    // itself has to refuse.
    esa->PassTransform(player->transform());
    EXPECT_FALSE(esa->isEnemyDetected);
    Run(1.5f);
    EXPECT_EQ(Shots(), shots);
    const int left = FramesToRemoval(40);
    EXPECT_GE(left, 20);  // 2 s after the blast, 1.52 s of which have passed
    EXPECT_LE(left, 30);
}

TEST_F(Wreck, KilledCraftLeavesTheMinimapAtOnce) {
    MakeWreck(true, false);
    auto* marker = craft->AddComponent<tf::MinimapMarker>();
    Step();
    ASSERT_TRUE(marker->shown());
    esa->KillEnemy();
    EXPECT_FALSE(marker->isActive);
    EXPECT_TRUE(marker->hidden());
    EXPECT_FALSE(marker->shown());
    // The wreck is still there, its marker gone with its life.
    EXPECT_TRUE(craft);
}

TEST_F(Wreck, PlainVehicleScoresAndLeavesThroughTheTrafficRemoval) {
    // The score is random, so several seeds sample the range of 50 to 99. Each round waits for its
    // car to go before the next one takes over the fixture's fields.
    for (int seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(seed);
        tf::Random::InitState(uint64_t(seed));
        ExplodeAndDestroy* x = MakeWreck(false, true);
        const int score = GameManager::levelScore;
        x->ExplodeVehicle();
        EXPECT_GE(GameManager::levelScore - score, 50);
        EXPECT_LE(GameManager::levelScore - score, 99);
        auto* removal = craft->GetComponent<tf::VehicleRemoval>();
        EXPECT_TRUE(removal->kill);
        // The countdown is the explosion's DestroyTime, handed to the removal: 2 s, or about 100
        // frames.
        EXPECT_FLOAT_EQ(removal->timeLeft, 2);
        const int frames = FramesToRemoval(200);
        EXPECT_GE(frames, 99);
        EXPECT_LE(frames, 102);
    }
}

TEST_F(Wreck, SecondKillDoesNothing) {
    MakeWreck(true, true);
    esa->KillEnemy();
    Run(1);
    // Switched off by hand, so that an explosion run a second time would show by switching it on
    // again.
    effect->SetActive(false);
    esa->KillEnemy();  // the driving kit reports the same death
    EXPECT_FALSE(effect->activeSelf());
    // The removal keeps its first countdown.
    const int frames = FramesToRemoval(100);
    // One of the two seconds has passed, which leaves about 50 frames. A countdown restarted by
    // the second kill would need about 100.
    EXPECT_GE(frames, 48);
    EXPECT_LE(frames, 52);
}

TEST_F(Wreck, MissingPartsAreSkipped) {
    ExplodeAndDestroy* x = MakeWreck(false, false);
    // Only the component's own references are emptied. The fixture keeps skin, through which the
    // unchanged material is checked below.
    x->ExplossionEffect.reset();
    x->Skin.reset();
    const tf::MaterialPtr before = skin->sharedMaterial();
    x->ExplodeVehicle();
    EXPECT_TRUE(body->isKinematic());  // no explosion, no push
    EXPECT_EQ(skin->sharedMaterial(), before);
    // The removal does not depend on the effect or the skin: the wreck still goes after 2 s.
    const int frames = FramesToRemoval(200);
    EXPECT_GE(frames, 99);
    EXPECT_LE(frames, 102);
}

}  // namespace
}  // namespace game::test
