// Pickups and aiming in the shipped Career 1: the robot walks into a coin, a health pack and a
// gun on the cross street and each gives its reward; with an enemy ahead the crosshair sits on
// it and the robot's shots go to it even when the robot itself is turned away.
#include <algorithm>
#include <cmath>

#include "engine/kits/Projectile.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/combat/AimAssist.h"
#include "game/combat/HealthController.h"
#include "game/missions/PickableItem.h"
#include "game/missions/PickupManager.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

class ShippedPickups : public ShippedGame {
protected:
    tf::GameObject* Robot() { return GM()->Players[0].player.get(); }
    void Face(const tf::Vector3& at) {
        tf::Transform* r = Robot()->transform();
        const tf::Vector3 d = at - r->position();
        r->SetEulerAngles({0, glm::degrees(std::atan2(d.x, d.z)), 0});
    }
    // The level's pickups of one kind, west to east.
    std::vector<game::PickableItem*> Pickups(game::ItemType kind) {
        std::vector<game::PickableItem*> out;
        for (auto* p : Get("LevelContent/Career1")->GetComponentsInChildren<game::PickableItem>())
            if (p->Reward == kind) out.push_back(p);
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) {
            return a->transform()->position().x < b->transform()->position().x;
        });
        return out;
    }
    // Walks the robot with the stick toward `item` until it has taken it.
    bool WalkInto(game::PickableItem* item) {
        const tf::Vector3 at = item->transform()->position();
        Face(at);
        Input().SetAxis("Vertical", 1);
        const bool took = RunUntil(
            [&] {
                Face(at);
                return item->taken();
            },
            12);
        Input().SetAxis("Vertical", 0);
        return took;
    }
    tf::Vector2 Crosshair() const {
        return Get("CanvasHUD/Crosshair")->GetComponent<tf::RectTransform>()->screenRect().center();
    }
    static tf::Vector2 OnScreen(const tf::Camera& cam, const tf::Transform& t) {
        const tf::Vector3 p = cam.WorldToScreenPoint(t.position());
        return {p.x, p.y};
    }
    static tf::Vector3 Flat(tf::Vector3 v) {
        v.y = 0;
        return v;
    }
    // A missile in flight (not the template).
    tf::Projectile* LiveMissile() const {
        for (tf::GameObject* g : world->objects())
            if (g->name == "Missile(Clone)" && g->activeInHierarchy())
                if (auto* p = g->GetComponent<tf::Projectile>()) return p;
        return nullptr;
    }
    std::string Floating() const {
        const tf::Text* t = GM()->FloatingScoreText.get();
        return t ? t->text : "<none>";
    }
};

TEST_F(ShippedPickups, TheRobotCollectsACoinHealthAndAGunOnTheCrossStreet) {
    PlayCareerOne();
    const auto coins = Pickups(game::ItemType::Coins);
    const auto heals = Pickups(game::ItemType::Heal);
    const auto guns = Pickups(game::ItemType::Gun);
    ASSERT_FALSE(coins.empty());
    ASSERT_FALSE(heals.empty());
    ASSERT_FALSE(guns.empty());
    auto* health = Robot()->GetComponent<game::HealthController>();
    auto* manager = Robot()->GetComponent<game::PickupManager>();
    ASSERT_TRUE(health && manager);
    tf::GameObject* gun = Get("Robot/PickupGun");
    ASSERT_NE(gun, nullptr);
    EXPECT_FALSE(gun->activeSelf());

    // The coin nearest the start, west of it.
    game::PickableItem* coin = coins.back();
    tf::GameObject* coinModel = Get("LevelContent/Career1/" + coin->gameObject()->name + "/Item");
    ASSERT_TRUE(coinModel->activeInHierarchy());
    int score = game::GameManager::levelScore;
    ASSERT_TRUE(WalkInto(coin));
    score += coin->RewardPoints;
    EXPECT_GT(coin->RewardPoints, 0);
    EXPECT_EQ(game::GameManager::levelScore, score);
    EXPECT_EQ(Floating(), "+" + std::to_string(coin->RewardPoints));
    EXPECT_FALSE(coinModel->activeInHierarchy());
    EXPECT_TRUE(Shown("LevelContent/Career1/" + coin->gameObject()->name + "/Taken"));

    // Hurt, the robot heals at the health pack, east of the start.
    health->ApplyDamage(50);
    const float hurt = health->CurrentHealth;
    game::PickableItem* heal = heals.front();
    ASSERT_TRUE(WalkInto(heal));
    score += game::PickupManager::kHealPoints;
    EXPECT_EQ(game::GameManager::levelScore, score);
    EXPECT_FLOAT_EQ(health->CurrentHealth, std::min(health->MaxHealth, hurt + heal->RewardPoints));
    EXPECT_GT(health->CurrentHealth, hurt);
    EXPECT_TRUE(log.Has("Rew: PickManager = Heal"));

    // The gun shows on the robot for ten seconds.
    ASSERT_TRUE(WalkInto(guns.front()));
    score += game::PickupManager::kGunPoints;
    EXPECT_EQ(game::GameManager::levelScore, score);
    EXPECT_TRUE(gun->activeSelf());
    EXPECT_TRUE(log.Has("Rew: PickManager = Gun"));
    Input().SetAxis("Vertical", -1);  // off the gun's spot before it comes back
    Run(1.5f);
    Input().SetAxis("Vertical", 0);
    Run(8);
    EXPECT_TRUE(gun->activeSelf());
    Run(1);
    EXPECT_FALSE(gun->activeSelf());
    // Taken items are back after their delay.
    EXPECT_FALSE(coin->taken());
    EXPECT_TRUE(coinModel->activeInHierarchy());
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0)
        << ::testing::PrintToString(log.Lines(tf::LogLevel::Warning));
}

TEST_F(ShippedPickups, WithAnEnemyAheadTheCrosshairSitsOnItAndShotsSeekIt) {
    PlayCareerOne();
    auto* aim = Robot()->GetComponent<game::AimAssist>();
    ASSERT_NE(aim, nullptr);
    tf::GameObject* enemy = Get("LevelContent/Career1/EnemyRobot0");
    tf::GameObject* point = Get("LevelContent/Career1/EnemyRobot0/TargetPoint");
    ASSERT_TRUE(enemy && point);
    ASSERT_TRUE(RunUntil([&] { return aim->target.get() == point->transform(); }, 2));

    ASSERT_TRUE(Shown("CanvasHUD/Crosshair"));
    Step();
    const tf::Camera* cam = tf::Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_LT(glm::distance(Crosshair(), OnScreen(*cam, *point->transform())), 3);
    EXPECT_GT(std::abs(Crosshair().y - 540), 5);  // not merely the screen's centre

    // The missiles are locked on the enemy and strike it.
    auto* enemyHealth = enemy->GetComponent<game::HealthController>();
    const float full = enemyHealth->CurrentHealth;
    Tap(std::string(kRobotControls) + "/Missile");
    EXPECT_TRUE(RunUntil([&] { return enemyHealth->CurrentHealth < full; }, 3));
    const auto* flight = Get("CombatTemplates/Missile")->GetComponent<tf::Projectile>();
    EXPECT_EQ(flight->projectileType, tf::ProjectileType::Seeker);
    EXPECT_EQ(flight->SpecifitTarget.get(), point->transform());
    Run(4);  // the missile button refills

    // The stick turns the camera and the robot with it, 20 degrees: the crosshair moves to the
    // target chosen now, which lies off the robot's line of fire, and the missiles turn to it.
    Input().SetAxis("Horizontal", 1);
    Step(40);
    Input().SetAxis("Horizontal", 0);
    Step(2);
    tf::Transform* chosen = aim->target.get();
    ASSERT_NE(chosen, nullptr);
    EXPECT_LT(glm::distance(Crosshair(), OnScreen(*cam, *chosen)), 3);
    const tf::Transform* r = Robot()->transform();
    const float offLine = tf::math::Angle(r->forward(), Flat(chosen->position() - r->position()));
    ASSERT_GT(offLine, 4) << "a straight shot would fly at it too";
    Tap(std::string(kRobotControls) + "/Missile");
    tf::Projectile* missile = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (missile = LiveMissile()) != nullptr; }, 1));
    EXPECT_EQ(missile->SpecifitTarget.get(), chosen);
    Step(15);
    missile = LiveMissile();
    ASSERT_NE(missile, nullptr);
    const tf::Transform* m = missile->transform();
    EXPECT_LT(tf::math::Angle(Flat(m->forward()), Flat(chosen->position() - m->position())),
              offLine / 2);
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0)
        << ::testing::PrintToString(log.Lines(tf::LogLevel::Warning));
}

// The HUD hides with the pause and its crosshair with it.
TEST_F(ShippedPickups, TheCrosshairHidesAndShowsWithTheHud) {
    PlayCareerOne();
    tf::GameObject* c = Get("CanvasHUD/Crosshair");
    ASSERT_NE(c, nullptr);
    auto* crosshair = c->GetComponent<tf::Image>();
    ASSERT_TRUE(crosshair->enabled());
    Tap("CanvasHUD/Pause");
    ASSERT_TRUE(Shown(Hub("GameplayRoot/PausePanel")));
    EXPECT_FALSE(crosshair->enabled());
    Tap(Hub("GameplayRoot/PausePanel/Resume"));
    EXPECT_TRUE(crosshair->enabled());
}

}  // namespace
}  // namespace triform::e2e
