// The attack keys of a form: the held shot and its repeat delay, the three power attacks and
// their freezing rules, the vehicle's second shot, the water effects, and the fight sounds.
#include <string>
#include <vector>

#include "engine/audio/SoundEffects.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "game/combat/HitSounds.h"
#include "game/combat/MyAttackScript.h"
#include "game/world/GlobalAudioPlayer.h"
#include "tests/game/StandIns.h"
#include "tests/game/combat/CombatFixture.h"

namespace game::test {
namespace {

// Drives MyAttackScript through scripted key presses and checks the outcome from outside: live
// shot clones, animator triggers, the freeze flags and the log. Make has to run before a test
// touches pc or keys, and a press takes effect only once Step or Run advances the game. The
// constants are the character codes of the lower-case letters. The last two tests cover the water
// effects, which the same script shows, and HitSounds, which plays through GlobalAudioPlayer.
constexpr int kK = 107, kH = 104, kP = 112, kO = 111;

class AttackKeys : public CombatFixture {
protected:
    ProjectileController* pc = nullptr;
    MyAttackScript* keys = nullptr;

    // The callback runs while the form is still inactive, so the vehicle flag, the animator's
    // controller and both slots are in place before MakeShooter activates it and steps once.
    void Make(bool vehicle) {
        AddTestController("test/attacks", R"([{"name": "Missile", "type": "trigger"},
                                               {"name": "Power", "type": "trigger"},
                                               {"name": "Power2", "type": "trigger"}])");
        pc = MakeShooter("Player", [&](ProjectileController& c) {
            c.gameObject()->AddComponent<tf::Animator>()->controller = "test/attacks";
            auto* k = c.gameObject()->AddComponent<MyAttackScript>();
            k->isVehicle = vehicle;
            keys = k;
            for (int i = 0; i < 2; ++i) {
                myProjectile slot;
                // The template's speed is 0 and its lifetime 100, so shots stay where they appear
                // and outlast these tests; the number alive equals the number fired.
                slot.shotTemplate = ShotTemplate("Shot" + std::to_string(i));
                slot.spawnPoints = {SpawnPoint(c.gameObject(), {0, 1, 0})};
                c.projectiles.push_back(slot);
            }
        });
    }
    // Counts active clones by name; the template is inactive and lacks the "(Clone)" suffix, so it
    // is not included.
    int Shots(int slot) const { return Live("Shot" + std::to_string(slot) + "(Clone)"); }
};

TEST_F(AttackKeys, HoldingKFiresAtOnceThenEveryTwoSecondsAndTappingDuringTheDelayDoesNothing) {
    Make(false);
    input->HoldKey(kK);
    Step();
    EXPECT_EQ(Shots(0), 1);
    // The first shot falls at about 0 s. At 1.9 s the delay is still running, and the next 0.2 s
    // carry the time past 2 s, which brings the second shot.
    Run(1.9f);
    EXPECT_EQ(Shots(0), 1);
    Run(0.2f);
    EXPECT_EQ(Shots(0), 2);
    input->ReleaseKey(kK);
    Run(0.5f);
    // About 0.6 s after the second shot, well inside its delay. The Run(2) further down takes the
    // time past the end of it, so the next tap fires.
    input->PressKey(kK);  // during the delay
    Step(2);
    EXPECT_EQ(Shots(0), 2);
    Run(2);
    input->PressKey(kK);
    Step(2);
    EXPECT_EQ(Shots(0), 3);
    EXPECT_EQ(Shots(1), 0);
}

TEST_F(AttackKeys, EachPowerAttackFreezesAsItShouldAndOnlyOneRunsAtATime) {
    Make(false);
    struct Case {
        int key;
        const char* trigger;
        bool motorStops;
    };
    for (const Case& c :
         {Case{kH, "Missile", true}, Case{kP, "Power", false}, Case{kO, "Power2", true}}) {
        // Nothing in this test plays an attack to its end, so each round clears by hand what the
        // previous one left: the trigger, the attack flag and both movement locks.
        keys->Anim->ResetTrigger(c.trigger);
        pc->inPowerAttack = false;
        pc->GetComponent<tf::BasicBehaviour>()->FreezeMovement = false;
        pc->GetComponent<tf::CharacterMotor>()->canControl = true;
        input->PressKey(c.key);
        Step(2);
        EXPECT_TRUE(pc->inPowerAttack) << c.trigger;
        EXPECT_TRUE(Frozen(pc)) << c.trigger;
        // Movement is frozen by all three, but "Power" leaves the motor under control while the
        // other two stop it.
        EXPECT_EQ(MotorOn(pc), !c.motorStops) << c.trigger;
        EXPECT_TRUE(keys->Anim->GetBool(c.trigger)) << c.trigger;
        // Any other power attack waits until the controller ends this one.
        for (const Case& o :
             {Case{kH, "Missile", true}, Case{kP, "Power", false}, Case{kO, "Power2", true}}) {
            // The running attack's own trigger is still set, so checking it here would fail.
            if (o.key == c.key) continue;
            keys->Anim->ResetTrigger(o.trigger);
            input->PressKey(o.key);
            Step(2);
            EXPECT_FALSE(keys->Anim->GetBool(o.trigger)) << c.trigger << " then " << o.trigger;
        }
        keys->Anim->ResetTrigger(c.trigger);
    }
    // Once the flag is cleared, P starts "Power".
    pc->inPowerAttack = false;
    // Only inPowerAttack was cleared; the test leaves the locks from the last round alone, so that
    // flag is what holds back a new attack.
    input->PressKey(kP);
    Step();
    EXPECT_TRUE(keys->Anim->GetBool("Power"));
    EXPECT_EQ(Shots(0) + Shots(1), 0);  // power attacks shoot from their animations only
}

TEST_F(AttackKeys, TheVehiclesHFiresSlotOneAndItHasNoPowerAttacks) {
    Make(true);
    for (int key : {kH, kP, kO}) {
        input->PressKey(key);
        Step(2);
    }
    // One shot from three keys: H fires, while P and O add nothing. The animator does have the
    // three triggers, so the false readings below mean that they were not set.
    EXPECT_EQ(Shots(1), 1);
    EXPECT_FALSE(pc->inPowerAttack);
    EXPECT_FALSE(Frozen(pc));
    for (const char* t : {"Missile", "Power", "Power2"}) EXPECT_FALSE(keys->Anim->GetBool(t));
}

TEST_F(AttackKeys, WaterEffectsShowInsideAWaterVolumeAndHideOutside) {
    tf::GameObject* splash = tf::GameObject::Create("Splash");
    splash->SetActive(false);
    int enables = 0;
    Make(false);
    // The null entry checks that an empty slot in the list is tolerated.
    keys->WaterEffects = {splash, nullptr};
    tf::GameObject* water = tf::GameObject::Create("Water");
    water->tag = "Water";
    water->transform()->SetPosition({0, 0, 30});
    auto* box = water->AddComponent<tf::BoxCollider>();
    box->SetSize({6, 4, 6});
    box->SetIsTrigger(true);
    // A second volume overlapping the first: entering it too does not show them twice.
    tf::GameObject* pool = tf::GameObject::Create("Pool");
    pool->tag = "Water";
    // The first volume covers z 27 to 33 and this one 28 to 34, so a form placed at z = 30 is
    // inside both, and moving it to 60 leaves both at once.
    pool->transform()->SetPosition({0, 0, 31});
    auto* box2 = pool->AddComponent<tf::BoxCollider>();
    box2->SetSize({6, 4, 6});
    box2->SetIsTrigger(true);
    bool wasOn = false;
    // Counts changes from hidden to shown between samples, so it is called after every single step
    // while the form is in the water; a flicker there would raise the count above 1.
    auto sample = [&] {
        if (splash->activeSelf() && !wasOn) ++enables;
        wasOn = splash->activeSelf();
    };
    pc->transform()->SetPosition({0, 0, 30});
    for (int i = 0; i < 5; ++i) {
        Step();
        sample();
    }
    EXPECT_TRUE(splash->activeSelf());
    pc->transform()->SetPosition({0, 0, 60});
    Step(3);
    sample();
    EXPECT_FALSE(splash->activeSelf());
    EXPECT_EQ(enables, 1);
}

TEST_F(AttackKeys, FightSoundsPlayTheirEffectByNameThroughTheGlobalPlayer) {
    tf::GameObject* audio = tf::GameObject::Create("Audio");
    auto* fx = audio->AddComponent<tf::SoundEffects>();
    // Adding the component is enough to make it the global player.
    EXPECT_EQ(GlobalAudioPlayer::audioPlayer.get(), fx);
    auto* hs = tf::GameObject::Create("Fighter")->AddComponent<HitSounds>();
    hs->Kick();
    hs->RightPunch();
    // The effect name is a field that can be changed; the other two calls use their defaults,
    // which match the method names.
    hs->leftPunch = "Jab";
    hs->LeftPunch();
    // The player has no such effects: it says which names were asked for.
    EXPECT_EQ(log.Count("SoundEffects: no effect named 'Kick'"), 1);
    EXPECT_EQ(log.Count("SoundEffects: no effect named 'RightPunch'"), 1);
    EXPECT_EQ(log.Count("SoundEffects: no effect named 'Jab'"), 1);
    // No name, or no player: nothing is asked for.
    GlobalAudioPlayer::PlaySFXAtPosition("", {0, 0, 0}, nullptr);
    // The player is gone only after the following Step, and the global reference then reads as
    // empty.
    tf::Destroy(audio);
    Step();
    EXPECT_FALSE(GlobalAudioPlayer::audioPlayer);
    GlobalAudioPlayer::PlaySFXAtPosition("Boom", {0, 0, 0}, nullptr);
    hs->Kick();
    // Still the three messages from before: the empty name and the two calls without a player
    // added none.
    EXPECT_EQ(log.CountContaining("SoundEffects:"), 3);
}

}  // namespace
}  // namespace game::test
