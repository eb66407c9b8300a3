// Targeting: enemies register with the active form's aim assist while they are near enough and
// in front of the camera, the aim assist chooses the one nearest the screen's centre and moves
// the crosshair onto it, and the form's shots seek it.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/kits/Projectile.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/combat/AimAssist.h"
#include "game/combat/TargetScript.h"
#include "game/world/AIController.h"
#include "game/world/EnemyShipAttack.h"
#include "tests/game/combat/CombatFixture.h"

namespace game::test {
namespace {

// Gives each test a robot with an aim assist and a main camera on the same spot. Because the two
// share a position, one pair of numbers, distance and degrees, sets both what the range check
// measures and what the camera cone sees.
class Targeting : public CombatFixture {
protected:
    AimAssist* aim = nullptr;
    tf::Camera* cam = nullptr;
    tf::Image* crosshair = nullptr;

    Targeting() {
        // The size fixes the screen's centre at (960, 540), which the crosshair test compares
        // against in pixels.
        tf::Screen::SetSize(1920, 1080);
        aim = AddAimAssist(robot.get());
        // The main camera stands where the robot stands and looks along +Z.
        tf::GameObject* c = tf::GameObject::Create("Camera");
        c->tag = "MainCamera";
        c->transform()->SetPosition(RobotAt());
        cam = c->AddComponent<tf::Camera>();
        // One frame runs before any test body, so the aim assist has already shown its crosshair
        // and the camera is in place when the first enemy is made.
        Step();
    }

    tf::Vector3 RobotAt() const { return robot->transform()->position(); }

    // An aim assist on `form` with its own crosshair on a screen-space canvas.
    AimAssist* AddAimAssist(tf::GameObject* form) {
        // The crosshair object starts inactive, so a test that finds it active knows that the aim
        // assist switched it on.
        tf::GameObject* canvas = tf::GameObject::Create("HUD");
        canvas->AddComponent<tf::RectTransform>()->StretchToParent();
        canvas->AddComponent<tf::Canvas>();
        tf::GameObject* c = tf::GameObject::Create("Crosshair");
        c->transform()->SetParent(canvas->transform());
        c->AddComponent<tf::RectTransform>()->sizeDelta = {64, 64};
        auto* image = c->AddComponent<tf::Image>();
        c->SetActive(false);
        auto* a = form->AddComponent<AimAssist>();
        a->aimCrosshair = image;
        // The first crosshair made is the one the helpers read. Aim assists added later for other
        // forms leave it alone; a test that starts over in a new scene sets `crosshair` to null
        // first.
        if (!crosshair) crosshair = image;
        return a;
    }

    // An enemy at `distance` from the robot, `degrees` to the right of the view direction.
    TargetScript* Enemy(float distance, float degrees, const std::string& name = "Enemy") {
        // Tag and position are set before the marker is added, so the marker never runs with the
        // enemy at the origin.
        tf::GameObject* g = tf::GameObject::Create(name);
        g->tag = "Enemy";
        Place(g, distance, degrees);
        return g->AddComponent<TargetScript>();
    }
    // Polar placement at the robot's own height: 0 degrees is +Z and 90 degrees is +X, so distance
    // 30 at 90 degrees lands at the robot's position plus (30, 0, 0). Sine and cosine keep the
    // length equal to `distance` at any angle, which lets a test change the angle without touching
    // the range.
    void Place(tf::GameObject* g, float distance, float degrees) const {
        const float r = glm::radians(degrees);
        g->transform()->SetPosition(RobotAt() +
                                    distance * tf::Vector3(std::sin(r), 0, std::cos(r)));
    }
    tf::Vector2 CrosshairOnScreen() const {
        return crosshair->GetComponent<tf::RectTransform>()->screenRect().center();
    }
    // Drops the depth of the projected point, leaving pixels that can be compared with the
    // crosshair's rectangle.
    tf::Vector2 OnScreen(const tf::Transform& t) const {
        const tf::Vector3 p = cam->WorldToScreenPoint(t.position());
        return {p.x, p.y};
    }
};

TEST_F(Targeting, AnEnemyRegistersWhenNearerThanTheRangeAndInsideTheCone) {
    struct Case {
        float distance, degrees;
        bool registers;
    };
    // The pairs close in on both limits. Dead ahead, 99 registers and 100 does not, so the range
    // itself is already outside. At 26 degrees an enemy is in the cone and at 27 it is out, on the
    // left as on the right. The last case is near but behind the camera, so distance alone is not
    // enough.
    const Case cases[] = {{99, 26, true},   {99, 0, true},   {100, 0, false},  {50, 27, false},
                          {100, 26, false}, {10, -26, true}, {10, -27, false}, {5, 180, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << " units, " << c.degrees << " degrees");
        TargetScript* enemy = Enemy(c.distance, c.degrees);
        Step();
        EXPECT_EQ(enemy->inRange(), c.registers);
        EXPECT_EQ(aim->HasTarget(enemy->transform()), c.registers);
        // Destroying the enemy has to take its entry out too; this also leaves an empty list for
        // the next case.
        tf::Destroy(enemy->gameObject());
        Step();
        EXPECT_TRUE(aim->screenTargets.empty());
    }
}

TEST_F(Targeting, TheRangeIsTheFormsAndAnEnemyThatLeavesItIsTakenOut) {
    // With the range at 30, the enemy passes at 29 and fails at 31. Both would register under the
    // range of 100 used by the other tests, so the limit must be read from the form's aim assist.
    aim->assistRange = 30;
    TargetScript* enemy = Enemy(29, 0);
    Step();
    EXPECT_TRUE(aim->HasTarget(enemy->transform()));
    Place(enemy->gameObject(), 31, 0);
    Step();
    EXPECT_FALSE(enemy->inRange());
    EXPECT_TRUE(aim->screenTargets.empty());
    Place(enemy->gameObject(), 29, 0);
    Step();
    EXPECT_EQ(aim->screenTargets.size(), 1u);  // and once only, frame after frame
    Step(3);
    EXPECT_EQ(aim->screenTargets.size(), 1u);
}

TEST_F(Targeting, TheTargetIsTheEnemyDrawnNearestTheScreenCentre) {
    // Aside registers first and gets index 0, Ahead gets index 1. Ahead wins at 1 degree against
    // 15; then Aside moves to -0.5 degrees and wins from index 0. So neither the place in the list
    // nor the side of the screen decides, just the distance from the centre.
    TargetScript* aside = Enemy(40, 15, "Aside");
    TargetScript* ahead = Enemy(40, 1, "Ahead");
    // Two frames: the markers register in the first, and by the second the aim assist can choose
    // from the full list whichever component ran first.
    Step(2);
    ASSERT_EQ(aim->screenTargets.size(), 2u);
    EXPECT_EQ(aim->targetIndex(), 1);
    EXPECT_EQ(aim->target.get(), ahead->transform());
    EXPECT_EQ(aim->aimTarget(), ahead->transform());
    Place(aside->gameObject(), 40, -0.5f);
    Step();
    EXPECT_EQ(aim->target.get(), aside->transform());
}

TEST_F(Targeting, TiesInScreenDistanceGoToTheEnemyThatRegisteredLater) {
    // Equal positions give equal screen distances, so the comparison has to let a later entry
    // replace an earlier one that is just as near. Here index 1 beats index 0.
    TargetScript* first = Enemy(40, 5, "First");
    TargetScript* second = Enemy(40, 5, "Second");  // on the same spot
    Step(2);
    ASSERT_EQ(aim->screenTargets.size(), 2u);
    EXPECT_EQ(aim->screenTargets[0].get(), first->transform());
    EXPECT_EQ(aim->targetIndex(), 1);
    EXPECT_EQ(aim->target.get(), second->transform());
    // Without a main camera every distance is 0: the last entry wins.
    Enemy(60, -20, "Third");
    Step();
    ASSERT_EQ(aim->screenTargets.size(), 3u);
    // No frame runs after the camera is switched off, so the list still holds three entries and
    // the index is worked out afresh by the call itself.
    cam->SetEnabled(false);
    EXPECT_EQ(aim->targetIndex(), 2);
    aim->screenTargets.clear();
    // An empty list also gives 0, so the index alone does not tell whether there is a target;
    // callers have to look at the list or at `target`.
    EXPECT_EQ(aim->targetIndex(), 0);
}

TEST_F(Targeting, AnyEnemyLeavingClearsTheTargetAndTheNextFramePicksFromTheRest) {
    TargetScript* chosen = Enemy(40, 1, "Chosen");
    TargetScript* other = Enemy(40, 20, "Other");
    Step(2);
    ASSERT_EQ(aim->target.get(), chosen->transform());
    Place(other->gameObject(), 40, 60);  // out of the cone
    // The removal of Other resets the target although Chosen is still in the list. Code that reads
    // the target must therefore cope with a frame in which it is null while enemies are in view.
    Step();
    EXPECT_FALSE(aim->target);  // cleared though another was chosen
    EXPECT_EQ(aim->aimTarget(), nullptr);
    ASSERT_EQ(aim->screenTargets.size(), 1u);
    Step();
    EXPECT_EQ(aim->target.get(), chosen->transform());
}

TEST_F(Targeting, TheCrosshairSitsOnTheTargetAndAtItsOriginWithoutOne) {
    EXPECT_TRUE(crosshair->gameObject()->activeSelf());  // shown by the aim assist's first frame
    const tf::Vector2 centre(960, 540);
    EXPECT_LT(glm::distance(CrosshairOnScreen(), centre), 0.01f);
    TargetScript* enemy = Enemy(30, 12);
    // The frames cover the chain from registering, through choosing, to moving the crosshair.
    Step(3);
    ASSERT_EQ(aim->target.get(), enemy->transform());
    EXPECT_LT(glm::distance(CrosshairOnScreen(), OnScreen(*enemy->transform())), 0.5f);
    // Guards the check before it: at 12 degrees the enemy is drawn well away from the centre, so a
    // crosshair that never moved could not pass.
    EXPECT_GT(glm::distance(CrosshairOnScreen(), centre), 100);
    // The offset lifts the crosshair by world units before projecting.
    aim->uiOffset = {0, 2};
    Step();
    const tf::Vector3 lifted =
        cam->WorldToScreenPoint(enemy->transform()->position() + tf::Vector3(0, 2, 0));
    EXPECT_LT(glm::distance(CrosshairOnScreen(), tf::Vector2(lifted.x, lifted.y)), 0.5f);
    Place(enemy->gameObject(), 30, 90);
    // The first frame takes the enemy out and clears the target, the second lets the crosshair go
    // back to its origin.
    Step(2);
    EXPECT_FALSE(aim->target);
    EXPECT_EQ(crosshair->GetComponent<tf::RectTransform>()->anchoredPosition, tf::Vector2(0, 0));
}

TEST_F(Targeting, WithoutAMainCameraNothingRegistersAndTheCrosshairStays) {
    cam->gameObject()->SetActive(false);
    // At 20 units and 0 degrees this enemy would register if there were a main camera.
    TargetScript* enemy = Enemy(20, 0);
    Step(2);
    EXPECT_TRUE(aim->screenTargets.empty());
    EXPECT_FALSE(enemy->inRange());
}

TEST_F(Targeting, AnEnemysDeathTakesItOutAndClearsTheTargetAtOnce) {
    tf::GameObject* g = tf::GameObject::Create("Walker");
    g->tag = "Enemy";
    // Built inactive so that the marker and the target point are in place before activation wakes
    // the components.
    g->SetActive(false);
    auto* ai = g->AddComponent<AIController>();
    tf::GameObject* point = tf::GameObject::Create("TargetPoint");
    point->transform()->SetParent(g->transform());
    point->transform()->SetLocalPosition({0, 1.2f, 0});
    auto* marker = point->AddComponent<TargetScript>();
    Place(g, 25, 3);
    g->SetActive(true);
    Step(3);
    // The target is the child point 1.2 units above the walker's origin, not the walker itself, so
    // the crosshair and the shots aim at the body and not at the feet.
    ASSERT_EQ(aim->target.get(), point->transform());
    ai->Kill_Enemy();  // no frame in between
    EXPECT_TRUE(aim->screenTargets.empty());
    EXPECT_FALSE(aim->target);
    EXPECT_FALSE(marker->enabled());
    // More frames show that the disabled marker does not register itself again.
    Step(3);
    EXPECT_TRUE(aim->screenTargets.empty());
}

TEST_F(Targeting, ACraftsDeathTakesItOutAtOnceToo) {
    tf::GameObject* g = tf::GameObject::Create("Craft");
    g->tag = "Enemy";
    g->SetActive(false);
    // A craft dies through another component than a walker, so the same clean-up is checked on its
    // own path.
    auto* craft = g->AddComponent<EnemyShipAttack>();
    tf::GameObject* point = tf::GameObject::Create("TargetPoint");
    point->transform()->SetParent(g->transform());
    auto* marker = point->AddComponent<TargetScript>();
    Place(g, 40, -4);
    g->SetActive(true);
    Step(3);
    ASSERT_EQ(aim->target.get(), point->transform());
    craft->KillEnemy();
    EXPECT_TRUE(aim->screenTargets.empty());
    EXPECT_FALSE(aim->target);
    EXPECT_FALSE(marker->enabled());
}

// The level controller of a freshly loaded scene may come after the enemies: the marker waits.
TEST_F(Targeting, AMarkerEnabledBeforeTheLevelControllerTakesTheFormLater) {
    EnterScene("MainScene");  // a fresh scene, without a level controller yet
    ASSERT_FALSE(GameManager::ins);
    tf::GameObject* e = tf::GameObject::Create("Early");
    e->transform()->SetPosition({10, 0, 50});  // 30 units ahead of the level's start
    auto* marker = e->AddComponent<TargetScript>();
    Step(2);
    EXPECT_FALSE(marker->usesAim());
    MakeHub();
    MakeLevel({.target = 100000});
    // The old crosshair went with the scene that was left. Null lets `AddAimAssist` record the new
    // one.
    crosshair = nullptr;
    AimAssist* robotAim = AddAimAssist(robot.get());
    tf::GameObject* c = tf::GameObject::Create("Camera");
    c->tag = "MainCamera";
    c->AddComponent<tf::Camera>();
    Step(2);  // the controller places the robot at the start
    // The camera can be placed only after the controller has moved the robot, since `RobotAt`
    // would give the old spot before that.
    c->transform()->SetPosition(RobotAt());
    Step(2);
    EXPECT_TRUE(marker->usesAim());
    EXPECT_EQ(marker->aimAssist(), robotAim);
    EXPECT_TRUE(robotAim->HasTarget(e->transform()));
}

TEST_F(Targeting, AfterAFormWithoutAnAimAssistTheMarkerTakesTheNextForm) {
    TargetScript* enemy = Enemy(30, 0);
    Step();
    ASSERT_TRUE(aim->HasTarget(enemy->transform()));
    gm->C_Player = 1;  // the vehicle, without an aim assist
    Step();
    EXPECT_FALSE(enemy->usesAim());
    // The robot's list keeps the entry until the enemy leaves or dies.
    EXPECT_TRUE(aim->HasTarget(enemy->transform()));
    AimAssist* animalAim = AddAimAssist(animal.get());
    // `C_Player` picks the active form: 0 is the robot, 1 the vehicle, 2 the animal. The animal's
    // aim assist is added before the switch, so the marker finds it in the next frame.
    gm->C_Player = 2;
    Step();
    EXPECT_TRUE(enemy->usesAim());
    EXPECT_EQ(enemy->aimAssist(), animalAim);
    EXPECT_TRUE(animalAim->HasTarget(enemy->transform()));
    gm->C_Player = 0;
    Step();
    EXPECT_EQ(enemy->aimAssist(), aim);
}

TEST_F(Targeting, AnEntryWhoseEnemyIsGoneIsDroppedAndIsNoTarget) {
    TargetScript* enemy = Enemy(30, 0);
    Step(2);
    ASSERT_EQ(aim->target.get(), enemy->transform());
    gm->C_Player = 1;  // the marker lets go of the robot's aim assist, the entry stays
    Step();
    // The marker no longer uses the robot's aim assist, so its end cannot take the entry out. The
    // aim assist has to notice the dead entry itself: `aimTarget` gives null at once, and the next
    // frame drops the entry from the list.
    tf::Destroy(enemy->gameObject());
    Step();  // gone at the end of this frame
    EXPECT_EQ(aim->aimTarget(), nullptr);
    Step();
    EXPECT_TRUE(aim->screenTargets.empty());
    EXPECT_EQ(crosshair->GetComponent<tf::RectTransform>()->anchoredPosition, tf::Vector2(0, 0));
}

TEST_F(Targeting, ShotsOfTheFormSeekTheChosenTarget) {
    tf::GameObject* shot = ShotTemplate();
    tf::Transform* spawn = SpawnPoint(robot.get(), {0, 1, 1});
    auto* pc = robot->AddComponent<ProjectileController>();
    pc->projectiles.push_back({});
    pc->projectiles[0].shotTemplate = shot;
    pc->projectiles[0].spawnPoints = {spawn};
    TargetScript* enemy = Enemy(30, 10);
    Step(2);
    ASSERT_EQ(aim->target.get(), enemy->transform());
    pc->Shoot(0);
    // The seeker settings are read from the template, because `Shoot` writes them there. They stay
    // until the next shot, so a shot without a target has to set the type back to Standard, as the
    // end of this test checks.
    auto* flight = shot->GetComponent<tf::Projectile>();
    EXPECT_EQ(flight->projectileType, tf::ProjectileType::Seeker);
    EXPECT_TRUE(flight->FollowSpecific);
    EXPECT_EQ(flight->SpecifitTarget.get(), enemy->transform());
    // The aim runs from the spawn point, not from the robot's origin. With the robot facing +Z, an
    // enemy at 10 degrees lies about 10.3 degrees aside and 2 degrees down from a point one unit
    // up and one ahead, so a copy of the robot's angle would miss the tolerance.
    EXPECT_LT(tf::math::Angle(spawn->forward(), enemy->transform()->position() - spawn->position()),
              0.5f);
    Place(enemy->gameObject(), 30, 90);
    Step(2);
    pc->Shoot(0);
    EXPECT_EQ(flight->projectileType, tf::ProjectileType::Standard);
}

TEST_F(Targeting, TheHudToggleShowsAndHidesTheActiveFormsCrosshair) {
    gm->ToggleCanvasHUD(false);
    // The toggle is seen on the image component's enabled flag, which is separate from the active
    // state of its object.
    EXPECT_FALSE(crosshair->enabled());
    gm->ToggleCanvasHUD(true);
    EXPECT_TRUE(crosshair->enabled());
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0);
}

}  // namespace
}  // namespace game::test
