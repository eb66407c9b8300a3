// The ranged-attack component: normal and power-attack slots, cool-down fills on the touch
// buttons, aiming (the form's aim target, an enemy's aim at the player), the end of a power
// attack, the gun model, and the attack-end notification.
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "tests/game/combat/CombatFixture.h"

namespace game::test {
namespace {

using Shooting = CombatFixture;

TEST_F(Shooting, ANormalSlotFiresFromEverySpawnPointThenItsButtonCoolsAndRefills) {
    tf::VirtualButton* button = nullptr;
    // The call returns the fill image and hands back the button itself through the pointer, since
    // the test watches both.
    tf::Image* fill = CoolDownButton("FireButton", &button);
    tf::GameObject* bolt = ShotTemplate();
    ProjectileController* pc = MakeShooter("Player", [&](ProjectileController& c) {
        myProjectile slot;
        slot.shotTemplate = bolt;
        slot.spawnPoints = {SpawnPoint(c.gameObject(), {-1, 1, 1}),
                            SpawnPoint(c.gameObject(), {1, 1, 1})};
        slot.Fill_Image = fill;
        slot.resetTime = 2;
        c.projectiles.push_back(slot);
    });
    EXPECT_TRUE(pc->projectiles[0].CanAttack);
    pc->Shoot(0);
    std::vector<tf::GameObject*> shots;
    // Collected in the world's order and compared with the spawn points by index, so this relies
    // on the copies being made in slot order.
    for (tf::GameObject* g : world.objects())
        if (g->name == "Bolt(Clone)") shots.push_back(g);
    ASSERT_EQ(shots.size(), 2u);
    for (tf::GameObject* s : shots) {
        EXPECT_TRUE(s->activeSelf());
        EXPECT_EQ(s->GetComponent<DamageController>()->OpponentTag, "Enemy");
    }
    EXPECT_EQ(shots[0]->transform()->position(), pc->projectiles[0].spawnPoints[0]->position());
    EXPECT_EQ(shots[1]->transform()->position(), pc->projectiles[0].spawnPoints[1]->position());
    // An empty fill marks the start of the cool-down. The slot refuses to fire and the button lets
    // no press through until it is full again.
    EXPECT_EQ(fill->fillAmount, 0);
    EXPECT_FALSE(pc->projectiles[0].CanAttack);
    EXPECT_FALSE(button->pressBindingEnabled());
    // A press on the dead button does not reach the game.
    button->PointerDown(1);
    Step();
    // The pointer is down on the button, but the key stays up, because the binding is off while
    // the slot cools.
    EXPECT_FALSE(tf::Input::GetKey(104));
    button->PointerUp(1);
    Run(1.0f);
    // Half of the 2 second reset time gives half a fill; the tolerance covers the steps around it.
    EXPECT_NEAR(fill->fillAmount, 0.5f, 0.02f);
    EXPECT_FALSE(button->pressBindingEnabled());
    Run(1.02f);
    EXPECT_EQ(fill->fillAmount, 1);
    EXPECT_TRUE(pc->projectiles[0].CanAttack);
    EXPECT_TRUE(button->pressBindingEnabled());
    EXPECT_FALSE(pc->coolingDown());
}

TEST_F(Shooting, ShotsLockOnTheAimTargetAndFlyStraightWithoutOne) {
    struct Case {
        const char* name;
        // The last two flags spoil a target that was already assigned, so the shooter has to
        // notice a stale one when it fires.
        bool target, deactivate, destroy;
        tf::ProjectileType expected;
    };
    for (const Case& c :
         {Case{"a live target", true, false, false, tf::ProjectileType::Seeker},
          Case{"no target", false, false, false, tf::ProjectileType::Standard},
          Case{"a target switched off", true, true, false, tf::ProjectileType::Standard},
          Case{"a destroyed target", true, false, true, tf::ProjectileType::Standard}}) {
        tf::GameObject* bolt = ShotTemplate();
        tf::Ref<tf::GameObject> enemy = tf::GameObject::Create("Enemy");
        enemy->transform()->SetPosition({10, 1, 10});
        TestAim* aim = nullptr;
        tf::Transform* spawn = nullptr;
        ProjectileController* pc = MakeShooter("Player", [&](ProjectileController& f) {
            aim = f.gameObject()->AddComponent<TestAim>();
            spawn = SpawnPoint(f.gameObject(), {0, 1, 0});
            myProjectile slot;
            slot.shotTemplate = bolt;
            slot.spawnPoints = {spawn};
            f.projectiles.push_back(slot);
        });
        // The previous shot was a locked one: the template says Seeker until rewritten.
        auto* flight = bolt->GetComponent<tf::Projectile>();
        flight->projectileType = tf::ProjectileType::Seeker;
        flight->FollowSpecific = true;
        if (c.target) aim->target = enemy->transform();
        if (c.deactivate) enemy->SetActive(false);
        if (c.destroy) {
            tf::Destroy(enemy.get());
            // Destruction takes effect with the step; without it the shot could still find its
            // target alive.
            Step();
        }
        pc->Shoot(0);
        // Shoot writes the flight mode into the template before copying it, so a mode left by an
        // earlier shot must be replaced even when there is no target.
        EXPECT_EQ(flight->projectileType, c.expected) << c.name;
        EXPECT_EQ(flight->FollowSpecific, c.expected == tf::ProjectileType::Seeker) << c.name;
        if (c.expected == tf::ProjectileType::Seeker) {
            EXPECT_EQ(flight->SpecifitTarget.get(), enemy->transform()) << c.name;
            // Spawn point and target are both at height 1, so the direction has no vertical part:
            // 10 along x and 10 along z, a turn of 45 degrees.
            const tf::Vector3 to = glm::normalize(tf::Vector3(10, 0, 10));
            EXPECT_NEAR(glm::length(spawn->forward() - to), 0, 1e-2f) << c.name;
        }
        // Every copy made since inherits the template's settings.
        for (tf::GameObject* g : world.objects())
            if (g->name == "Bolt(Clone)") {
                EXPECT_EQ(g->GetComponent<tf::Projectile>()->projectileType, c.expected) << c.name;
            }
        tf::Destroy(pc->gameObject());
        tf::Destroy(bolt);
        for (tf::GameObject* g : world.objects())
            if (g->name == "Bolt(Clone)" || g->name == "Enemy") tf::Destroy(g);
        // Clears the world, so the next case counts only its own copies.
        Step();
    }
}

// A form with a power-attack slot (effect under the form) cooling on a button.
class PowerAttacks : public CombatFixture {
protected:
    ProjectileController* pc = nullptr;
    tf::GameObject* effect = nullptr;
    tf::Image* fill = nullptr;
    tf::Transform* spawn = nullptr;

    PowerAttacks() {
        fill = CoolDownButton("PowerButton");
        pc = MakeShooter("Player", [&](ProjectileController& c) {
            effect = tf::GameObject::Create("Blast");
            effect->transform()->SetParent(c.transform());
            effect->SetActive(false);
            spawn = SpawnPoint(c.gameObject(), {0, 0, 3});
            myProjectile slot;
            // The slot holds the effect object itself, not a template: with useActive the object
            // is switched on in place and no copy is made.
            slot.shotTemplate = effect;
            slot.spawnPoints = {spawn};
            slot.Fill_Image = fill;
            slot.resetTime = 4;
            slot.useActive = true;
            c.projectiles.push_back(slot);
        });
        // Away from the origin, so that local and world positions differ: the spawn point at (0,
        // 0, 3) lies at (5, 0, 8) in the world.
        pc->transform()->SetPosition({5, 0, 5});
    }

    // As the attack keys start it.
    void Request() {
        // Both halves belong together: the flag that makes the form immune, and the freeze that
        // DeactiveAttack has to undo.
        pc->inPowerAttack = true;
        Freeze(pc);
    }
};

TEST_F(PowerAttacks, TheEffectGoesOffAtItsSpawnPointAndStaysInPlaceUntilTheAttackEnds) {
    Request();
    pc->Shoot(0);
    EXPECT_TRUE(effect->activeSelf());
    // Detached from the form, since as a child it would follow when the form moves to (20, 0, 20)
    // below.
    EXPECT_EQ(effect->transform()->parent(), nullptr);
    EXPECT_EQ(effect->transform()->position(), tf::Vector3(5, 0, 8));
    EXPECT_TRUE(pc->inPowerAttack);  // a power slot's cool-down does not end its attack
    EXPECT_EQ(fill->fillAmount, 0);
    pc->transform()->SetPosition({20, 0, 20});
    Step();
    EXPECT_EQ(effect->transform()->position(), tf::Vector3(5, 0, 8));
    // Hidden by hand, so that the end of the attack can be seen to bring it back.
    hub->MainPnl->SetActive(false);
    pc->DeactiveAttack();
    EXPECT_FALSE(pc->inPowerAttack);
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_EQ(effect->transform()->parent(), pc->transform());
    EXPECT_TRUE(hub->MainPnl->activeSelf());
    EXPECT_FALSE(Frozen(pc));
    EXPECT_TRUE(MotorOn(pc));
}

TEST_F(PowerAttacks, ASlotStillCoolingIgnoresShoot) {
    Request();
    pc->Shoot(0);
    pc->DeactiveAttack();
    // Half of the 4 second reset. Ending the attack does not shorten the cool-down, so the next
    // Shoot does nothing.
    Run(2);
    Request();
    pc->Shoot(0);
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_EQ(effect->transform()->parent(), pc->transform());
    // 2 + 2.1 seconds pass the reset time of 4, and the same call works again.
    Run(2.1f);
    EXPECT_TRUE(pc->projectiles[0].CanAttack);
    pc->Shoot(0);
    EXPECT_TRUE(effect->activeSelf());
}

TEST_F(PowerAttacks, EndingTheAttackWhileTheLevelEndsLeavesTheHudHiddenAndTheFormFrozen) {
    for (bool won : {true, false}) {
        GameManager::levelUpInProgress = won;
        GameManager::levelFailInProgress = !won;
        hub->MainPnl->SetActive(false);
        Request();
        // No time passes between the two rounds, so the slot would still be cooling from the
        // first. Flag and fill are both set back to ready by hand.
        pc->projectiles[0].CanAttack = true;
        fill->fillAmount = 1;
        pc->Shoot(0);
        pc->DeactiveAttack();
        EXPECT_FALSE(pc->inPowerAttack);
        EXPECT_FALSE(effect->activeSelf());
        EXPECT_FALSE(hub->MainPnl->activeSelf());
        // The attack itself ends, but the form stays frozen and the HUD stays hidden, because the
        // level's end now decides about both.
        EXPECT_TRUE(Frozen(pc));
        EXPECT_FALSE(MotorOn(pc));
    }
    GameManager::levelUpInProgress = GameManager::levelFailInProgress = false;
}

TEST_F(PowerAttacks, AFormSwitchedAwayMidAttackComesBackReadyAndMortal) {
    auto* health = pc->gameObject()->AddComponent<HealthController>();
    health->isPlayer = true;
    Step();
    Request();
    pc->Shoot(0);
    health->ApplyDamage(30);
    EXPECT_EQ(health->CurrentHealth, 100);  // immune during the attack
    // Switching the form off has to finish the attack by itself. Otherwise the form would come
    // back frozen, with its effect still running and immune to every hit.
    pc->gameObject()->SetActive(false);
    EXPECT_FALSE(pc->inPowerAttack);
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_EQ(effect->transform()->parent(), pc->transform());
    EXPECT_FALSE(Frozen(pc));
    EXPECT_TRUE(MotorOn(pc));
    // A disabled controller is not told about attack ends.
    pc->inPowerAttack = true;
    // Raised while the form is inactive. The flag set just above survives, which shows that the
    // controller stopped listening when it was disabled.
    GameManager::OnAttackDisabled.Raise();
    EXPECT_TRUE(pc->inPowerAttack);
    pc->inPowerAttack = false;
    pc->gameObject()->SetActive(true);
    Step();
    // The same hit of 30 that did nothing during the attack now takes health from 100 to 70.
    health->ApplyDamage(30);
    EXPECT_EQ(health->CurrentHealth, 70);
}

TEST_F(Shooting, TheAttackEndNoticeReachesEveryControllerButOnlyAPlayersGivesHudAndMovementBack) {
    // Puts each controller in the middle of an attack without a slot, since the notice is raised
    // directly and nothing needs to be fired.
    auto make = [&](const std::string& tag) {
        ProjectileController* c = MakeShooter(tag, [](ProjectileController&) {});
        c->inPowerAttack = true;
        Freeze(c);
        return c;
    };
    ProjectileController* enemy = make("Enemy");
    hub->MainPnl->SetActive(false);
    GameManager::OnAttackDisabled.Raise();
    EXPECT_FALSE(enemy->inPowerAttack);
    // The enemy's attack flag is cleared, but it stays frozen and the HUD stays hidden: those two
    // belong to the player.
    EXPECT_TRUE(Frozen(enemy));
    EXPECT_FALSE(MotorOn(enemy));
    EXPECT_FALSE(hub->MainPnl->activeSelf());
    ProjectileController* player = make("Player");
    GameManager::OnAttackDisabled.Raise();
    EXPECT_FALSE(player->inPowerAttack);
    EXPECT_FALSE(Frozen(player));
    EXPECT_TRUE(MotorOn(player));
    EXPECT_TRUE(hub->MainPnl->activeSelf());
    // The second notice reached the enemy as well, and it still does not thaw.
    EXPECT_TRUE(Frozen(enemy));
}

TEST_F(Shooting, ActivateGunShowsHidesAndIgnoresOtherValues) {
    tf::GameObject* gun = nullptr;
    ProjectileController* pc = MakeShooter("Player", [&](ProjectileController& c) {
        gun = tf::GameObject::Create("Gun");
        gun->transform()->SetParent(c.transform());
        gun->SetActive(false);
        c.GunToBeActivated = gun;
    });
    struct Case {
        int value;
        bool gunBefore, gunAfter, movementBack;
    };
    // 0 shows the gun and leaves the form frozen; 1 hides it and gives movement back. 2 is tried
    // with the gun on and with it off, because a single case could not tell "ignored" from "set".
    for (const Case& c : {Case{0, false, true, false}, Case{1, true, false, true},
                          Case{2, true, true, false}, Case{2, false, false, false}}) {
        gun->SetActive(c.gunBefore);
        // Frozen anew each time, since the case with value 1 releases the form.
        Freeze(pc);
        pc->ActivateGun(c.value);
        EXPECT_EQ(gun->activeSelf(), c.gunAfter) << c.value;
        EXPECT_EQ(!Frozen(pc), c.movementBack) << c.value;
        EXPECT_EQ(MotorOn(pc), c.movementBack) << c.value;
    }
}

TEST_F(Shooting, ASlotWithoutAFillImageNeverCoolsAndItsShotKeepsThePowerAttack) {
    tf::GameObject* bolt = ShotTemplate();
    ProjectileController* pc = MakeShooter("Player", [&](ProjectileController& c) {
        myProjectile slot;
        slot.shotTemplate = bolt;
        slot.spawnPoints = {SpawnPoint(c.gameObject(), {0, 1, 0})};
        c.projectiles.push_back(slot);
    });
    pc->inPowerAttack = true;
    Freeze(pc);
    pc->Shoot(0);
    // No time passes between the two calls, so two copies prove that nothing held the second one
    // back.
    pc->Shoot(0);
    EXPECT_EQ(Live("Bolt(Clone)"), 2);
    EXPECT_FALSE(pc->coolingDown());
    EXPECT_TRUE(pc->inPowerAttack);
    EXPECT_TRUE(Frozen(pc));
}

TEST_F(Shooting, AMissileShotFromASlotWithAFillImageEndsThePowerAttack) {
    tf::GameObject* missile = ShotTemplate("Missile");
    tf::Image* fill = CoolDownButton("MissileButton");
    ProjectileController* pc = MakeShooter("Player", [&](ProjectileController& c) {
        myProjectile slot;
        slot.shotTemplate = missile;
        slot.spawnPoints = {SpawnPoint(c.gameObject(), {0, 1, 0})};
        // The fill image sets this slot apart from the one in the test above. Its cool-down ends
        // the attack with the first shot, which a slot with useActive set does not do.
        slot.Fill_Image = fill;
        c.projectiles.push_back(slot);
    });
    pc->inPowerAttack = true;
    Freeze(pc);
    pc->Shoot(0);
    EXPECT_FALSE(pc->inPowerAttack);
    EXPECT_FALSE(Frozen(pc));
    EXPECT_TRUE(MotorOn(pc));
}

TEST_F(Shooting, AnEnemyAimsAtThePlayersAimPointOrItsBodyOrKeepsItsAim) {
    struct Case {
        const char* name;
        bool player, shootMeAt, renderer;
        // The log line expected for this kind of aim, or null when no aim is taken.
        const char* line;
        bool turned;
    };
    // Switches the fixture's own forms off, so that an enemy looking for the player can find only
    // the one built below.
    for (const auto& form : {robot, vehicle, animal})
        if (form) form->SetActive(false);
    for (const Case& c : {Case{"aim point", true, true, true, "shoot at me", true},
                          Case{"body", true, false, true, "shoot rend", true},
                          Case{"no player", false, false, false, nullptr, false},
                          Case{"player without a body", true, false, false, nullptr, false}}) {
        log.Clear();
        tf::GameObject* player = nullptr;
        if (c.player) {
            player = tf::GameObject::Create("ThePlayer");
            player->tag = "Player";
            player->transform()->SetPosition({10, 0, 0});
            auto* ppc = player->AddComponent<ProjectileController>();
            if (c.shootMeAt) ppc->ShootMeAt = SpawnPoint(player, {0, 1, 0});
            if (c.renderer) {
                tf::GameObject* body = tf::GameObject::Create("Body");
                body->transform()->SetParent(player->transform());
                // Puts the body at the height of the enemy's spawn point, so aiming at it is a
                // level turn.
                body->transform()->SetLocalPosition({0, 1, 0});
                body->AddComponent<tf::MeshFilter>()->mesh = tf::Primitives::Box();
                body->AddComponent<tf::MeshRenderer>();
            }
        }
        tf::GameObject* bolt = ShotTemplate();
        tf::Transform* spawn = nullptr;
        ProjectileController* enemy = MakeShooter("Enemy", [&](ProjectileController& f) {
            spawn = SpawnPoint(f.gameObject(), {0, 1, 0});
            myProjectile slot;
            slot.shotTemplate = bolt;
            slot.spawnPoints = {spawn};
            // Given only to show that an enemy leaves it alone: it must still read 1 after the
            // shot.
            slot.Fill_Image = CoolDownButton("Unused");
            f.projectiles.push_back(slot);
        });
        enemy->Shoot(0);
        EXPECT_EQ(Live("Bolt(Clone)"), 1) << c.name;
        for (tf::GameObject* g : world.objects())
            if (g->name == "Bolt(Clone)") {
                EXPECT_EQ(g->GetComponent<DamageController>()->OpponentTag, "Player") << c.name;
            }
        // Measured from +z towards +x: an untouched spawn point reads 0, and one turned to the
        // player at x = 10 reads 90.
        const float yaw = glm::degrees(std::atan2(spawn->forward().x, spawn->forward().z));
        EXPECT_NEAR(yaw, c.turned ? 90 : 0, 1) << c.name;
        // The comparison becomes 1 or 0, the number of lines expected. The null check has to come
        // first, because a std::string cannot be built from null.
        EXPECT_EQ(log.Count("shoot at me"), c.line && std::string(c.line) == "shoot at me")
            << c.name;
        EXPECT_EQ(log.Count("shoot rend"), c.line && std::string(c.line) == "shoot rend") << c.name;
        EXPECT_EQ(enemy->projectiles[0].Fill_Image->fillAmount, 1) << c.name;  // no cool-down
        tf::Destroy(enemy->gameObject());
        if (player) tf::Destroy(player);
        for (tf::GameObject* g : world.objects())
            if (g->name == "Bolt(Clone)" || g->name == "Bolt") tf::Destroy(g);
        Step();
    }
}

TEST_F(Shooting, AShooterWithAnotherTagShootsNothingAndAWrongSlotIsReported) {
    tf::GameObject* bolt = ShotTemplate();
    ProjectileController* pc = MakeShooter("Player", [&](ProjectileController& c) {
        myProjectile slot;
        slot.shotTemplate = bolt;
        slot.spawnPoints = {SpawnPoint(c.gameObject(), {0, 1, 0})};
        c.projectiles.push_back(slot);
    });
    // Changed after setup, so the object is still called 'PlayerForm'. With a tag that is neither
    // player nor enemy, even a ready slot fires nothing.
    pc->ShooterTag = "Neutral";
    pc->Shoot(0);
    EXPECT_EQ(Live("Bolt(Clone)"), 0);
    // Only slot 0 exists. The wrong index is reported in spite of the odd tag, and the message
    // names the object, not ShooterTag.
    pc->Shoot(3);
    EXPECT_EQ(log.Count("ProjectileController on 'NeutralForm': no attack slot 3"), 0);
    EXPECT_EQ(log.Count("ProjectileController on 'PlayerForm': no attack slot 3"), 1);
}

}  // namespace
}  // namespace game::test
