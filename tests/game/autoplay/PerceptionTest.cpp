// The bot's eyes see what a player sees: enemies on screen with a clear line from the camera;
// not one behind a wall, behind the camera, off the side of the screen or already defeated; the
// player's own form never hides anything. UI elements count as seen only while shown; so do the
// crosshair, the power buttons' fills and the pickups lying in view.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/kits/OrbitCameraRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/autoplay/Eyes.h"
#include "game/autoplay/GroundDriver.h"
#include "game/missions/PickableItem.h"

namespace game::autoplay {
namespace {

// Builds a small scene with a hero and a camera, adds enemies, UI or pickups, and checks what
// Eyes::Look reports in the Sight it returns. SetUp fixes the geometry the other numbers rest on:
// the hero at the origin and the camera at (0, 2, -8), facing +z. UI paths are registered with
// Eyes before looking, and a later Look picks up changes, so a test can alter an element and look
// again with the same Eyes. The last test builds no scene and checks GroundDriver's steering
// arithmetic alone.
class Perception : public ::testing::Test {
protected:
    tf::World world;
    tf::GameObject* self = nullptr;
    tf::Camera* camera = nullptr;

    void SetUp() override {
        // The pixel expectations below depend on this size: the middle of the screen is (960,
        // 540).
        tf::Screen::SetSize(1920, 1080);
        self = tf::GameObject::Create("Hero");
        auto* body = self->AddComponent<tf::CapsuleCollider>();
        body->SetRadius(0.6f);
        body->SetHeight(2.2f);
        body->SetCenter({0, 1.1f, 0});
        tf::GameObject* cam = tf::GameObject::Create("Cam");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition({0, 2, -8});
        camera = cam->AddComponent<tf::Camera>();
        auto* rig = cam->AddComponent<tf::OrbitCameraRig>();
        // Eyes takes the hero from this target, and still does so with the rig disabled; clearing
        // it leaves the bot without a self.
        rig->target = self->transform();
        rig->SetEnabled(false);  // the camera stays where the test puts it
    }
    tf::GameObject* Enemy(const char* name, const tf::Vector3& at, bool marked = false) {
        tf::GameObject* g = tf::GameObject::Create(name);
        g->tag = "Enemy";
        g->transform()->SetPosition(at);
        g->AddComponent<tf::BoxCollider>()->SetSize({1.2f, 2, 1.2f});
        if (marked) g->AddComponent<tf::MinimapMarker>();
        return g;
    }
    static void Wall(const tf::Vector3& at, const tf::Vector3& size) {
        tf::GameObject* g = tf::GameObject::Create("Wall");
        g->transform()->SetPosition(at);
        g->AddComponent<tf::BoxCollider>()->SetSize(size);
    }
    // A SeenFoe is matched by position, to within 0.01, so enemies in one test need distinct
    // places.
    bool Sees(const Sight& s, const tf::Vector3& at) const {
        return std::any_of(s.foes.begin(), s.foes.end(),
                           [&](const SeenFoe& f) { return glm::distance(f.position, at) < 0.01f; });
    }
};

TEST_F(Perception, SeesOnlyTheEnemiesOnScreenWithNothingInBetween) {
    struct Case {
        const char* name;
        tf::Vector3 at;
        bool seen;
    };
    const Case cases[] = {
        {"ahead, past the hero's own body", {0, 1, 15}, true},
        {"ahead to the right, behind a wall", {6, 1, 20}, false},
        {"nearer, to the left", {-3, 1, 6}, true},
        {"behind the camera", {0, 1, -20}, false},
        {"far off the side of the screen", {60, 1, 5}, false},
        {"beyond the far plane", {0, 1, 1200}, false},
    };
    // The wall spans x 1.5 to 4.5, y 0 to 3. The line from the camera (0, 2, -8) to (6, 1, 20) is
    // half done at z = 6 and passes (3, 1.5), the wall's centre. The line to (0, 1, 15) stays at x
    // = 0 and misses the wall, but crosses z = 0 at a height of about 1.65, inside the hero's 2.2
    // high capsule, so it shows that the hero's own body is ignored.
    Wall({3, 1.5f, 6}, {3, 3, 0.5f});  // halfway between the camera and the one to the right
    for (const Case& c : cases) Enemy(c.name, c.at, true);
    Eyes eyes;
    const Sight s = eyes.Look(1.0);
    ASSERT_TRUE(s.hasSelf);
    EXPECT_EQ(s.self, tf::Vector3(0, 0, 0));
    EXPECT_NEAR(s.heading, 0, 1e-3);
    for (const Case& c : cases) EXPECT_EQ(Sees(s, c.at), c.seen) << c.name;
    // Fatal on purpose: the lines below index both entries. The nearer is (-3, 1, 6), about 6.8
    // from the hero, and the other is (0, 1, 15), about 15, which sits on the camera's axis and so
    // lands at x = 960.
    ASSERT_EQ(s.foes.size(), 2u);
    EXPECT_LT(s.foes[0].distance, s.foes[1].distance) << "nearest first";
    // Where it shows: the one straight ahead near the middle of the screen.
    EXPECT_NEAR(s.foes[1].screen.x, 960, 2);
}

TEST_F(Perception, ADefeatedEnemyWhoseMarkLeftTheMapIsNoFoe) {
    tf::GameObject* down = Enemy("down", {0, 1, 12}, true);
    Enemy("up", {2, 1, 14}, true);
    // Only the marker is hidden; the object stays active with its collider and tag, so the missing
    // mark is what rules it out.
    down->GetComponent<tf::MinimapMarker>()->Hide();
    Eyes eyes;
    const Sight s = eyes.Look(0);
    ASSERT_EQ(s.foes.size(), 1u);
    EXPECT_TRUE(Sees(s, {2, 1, 14}));
}

TEST_F(Perception, WithoutACameraFollowingAFormNothingInTheWorldIsSeen) {
    Enemy("ahead", {0, 1, 15});
    // The enemy is still straight ahead of a working camera, so the empty list comes from the
    // missing target and not from the view.
    camera->GetComponent<tf::OrbitCameraRig>()->target = nullptr;
    Eyes eyes;
    const Sight s = eyes.Look(0);
    EXPECT_FALSE(s.hasSelf);
    EXPECT_TRUE(s.foes.empty());
}

TEST_F(Perception, UiElementsCountWhileActiveAndTheirCanvasDraws) {
    tf::GameObject* canvas = tf::GameObject::Create("Hud");
    auto* c = canvas->AddComponent<tf::Canvas>();
    tf::GameObject* panel = tf::GameObject::Create("Panel");
    panel->transform()->SetParent(canvas->transform(), false);
    tf::GameObject* ok = tf::GameObject::Create("Ok");
    ok->transform()->SetParent(panel->transform(), false);
    Eyes eyes;
    eyes.Watch("Hud/Panel/Ok");
    eyes.Watch("Hud/Panel/Missing");
    EXPECT_TRUE(eyes.Look(0).Shows("Hud/Panel/Ok"));
    EXPECT_FALSE(eyes.Look(0).Shows("Hud/Panel/Missing"));
    // Disabling the component leaves the canvas object and its children active, so checking
    // activity alone would still report the button.
    c->SetEnabled(false);
    EXPECT_FALSE(eyes.Look(0).Shows("Hud/Panel/Ok")) << "a canvas that does not draw";
    c->SetEnabled(true);
    // The canvas is drawing again, and Ok keeps its own active flag, so the answer has to take the
    // whole chain of parents into account.
    panel->SetActive(false);
    EXPECT_FALSE(eyes.Look(0).Shows("Hud/Panel/Ok")) << "an inactive parent";
}

TEST_F(Perception, SeesWhereTheCrosshairSitsAndWhichPowerButtonsAreFull) {
    tf::GameObject* canvas = tf::GameObject::Create("Hud");
    canvas->AddComponent<tf::RectTransform>();
    canvas->AddComponent<tf::Canvas>();
    // Makes a 120 by 120 image anchored to the middle of the canvas, so `at` is an offset from the
    // screen's centre with y pointing up.
    auto image = [&](const char* name, tf::Vector2 at) {
        tf::GameObject* g = tf::GameObject::Create(name);
        g->transform()->SetParent(canvas->transform(), false);
        auto* rt = g->AddComponent<tf::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->sizeDelta = {120, 120};
        rt->anchoredPosition = at;
        return g->AddComponent<tf::Image>();
    };
    tf::Image* crosshair = image("Crosshair", {300, 200});  // right of and above the middle
    tf::Image* missile = image("MissileFill", {-600, -400});
    tf::Image* blast = image("BlastFill", {-500, -400});
    tf::Image* bomb = image("BombFill", {-400, -400});
    missile->fillAmount = 1;
    blast->fillAmount = 0.4f;  // cooling down
    bomb->fillAmount = 1;
    bomb->gameObject()->SetActive(false);  // another form's button
    Eyes eyes;
    eyes.WatchCrosshair("Hud/Crosshair");
    eyes.WatchAttack("Hud/MissileFill", 'h');
    eyes.WatchAttack("Hud/BlastFill", 'p');
    eyes.WatchAttack("Hud/BombFill", 'o');
    Sight s = eyes.Look(0);
    ASSERT_TRUE(s.crosshair);
    EXPECT_NEAR(s.crosshair->x, 960 + 300, 1);
    // Canvas y grows upwards and screen y downwards, so an offset of +200 becomes 540 - 200 = 340.
    EXPECT_NEAR(s.crosshair->y, 540 - 200, 1) << "pixels from the top";
    // A button counts as ready when it is both full and shown: 'p' fails on its fill of 0.4, 'o'
    // is full but inactive.
    EXPECT_EQ(s.readyAttacks, std::vector<int>{'h'});
    crosshair->gameObject()->SetActive(false);
    blast->fillAmount = 1;
    s = eyes.Look(0);
    EXPECT_FALSE(s.crosshair);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(s.readyAttacks, (std::vector<int>{'h', 'p'}));
}

TEST_F(Perception, SeesThePickupsLyingInViewAndNotOnesTakenOrHidden) {
    // The component sits on the outer object and the visible Item is a child one unit above it.
    // The child is returned so that a test can switch it off while the pickup itself stays active.
    auto pickup = [&](const char* name, ItemType kind, const tf::Vector3& at) {
        tf::GameObject* g = tf::GameObject::Create(name);
        g->transform()->SetPosition(at);
        tf::GameObject* item = tf::GameObject::Create("Item");
        item->transform()->SetParent(g->transform(), false);
        item->transform()->SetLocalPosition({0, 1, 0});
        auto* p = g->AddComponent<game::PickableItem>();
        p->Reward = kind;
        p->Item = item;
        return item;
    };
    pickup("health ahead", ItemType::Heal, {2, 0, 12});
    pickup("coins farther", ItemType::Coins, {-3, 0, 25});
    // At z = 8 and in the open, this would be the first entry if the state of its Item were
    // ignored.
    tf::GameObject* taken = pickup("health taken", ItemType::Heal, {0, 0, 8});
    taken->SetActive(false);
    pickup("gun behind a wall", ItemType::Gun, {6, 0, 20});
    // Hides the gun but only just misses the health ahead: the line from the camera to (2, 1, 12)
    // passes z = 6 at x = 1.4, and the wall begins at 1.5. Moving either one can change the
    // result.
    Wall({3, 1.5f, 6}, {3, 3, 0.5f});
    pickup("health behind the camera", ItemType::Heal, {0, 0, -20});
    Eyes eyes;
    const Sight s = eyes.Look(0);
    ASSERT_EQ(s.pickups.size(), 2u);
    EXPECT_EQ(s.pickups[0].kind, PickupKind::Heal);
    // The position reported is the outer object's, on the ground, and not that of the Item above
    // it.
    EXPECT_EQ(s.pickups[0].position, tf::Vector3(2, 0, 12));
    EXPECT_EQ(s.pickups[1].kind, PickupKind::Coins);
    EXPECT_LT(s.pickups[0].distance, s.pickups[1].distance) << "nearest first";
}

TEST(GroundDriver, TurnsTheShortWayAndAimsWithinABodysWidth) {
    struct Case {
        tf::Vector3 to;
        float heading, error;
    };
    // Heading 0 faces +z and 90 faces +x. The error is the bearing of the target minus the
    // heading, wrapped to the short way round: for (0, 0, -10) at heading -170 it is 180 + 170 =
    // 350, which wraps to -10.
    const Case cases[] = {
        {{0, 0, 10}, 0, 0},      {{10, 0, 0}, 0, 90},      {{-10, 0, 0}, 0, -90},
        {{0, 0, 10}, 170, -170}, {{0, 0, -10}, -170, -10}, {{10, 0, 10}, -135, 180},
    };
    // Magnitudes are compared because the last case is a half turn, 45 + 135 = 180, where either
    // sign is right. The two checks after the loop pin the sign: positive is to the right,
    // negative to the left.
    for (const Case& c : cases)
        EXPECT_NEAR(std::abs(GroundDriver::HeadingError({0, 0, 0}, c.heading, c.to)),
                    std::abs(c.error), 1e-3)
            << c.heading;
    EXPECT_NEAR(GroundDriver::HeadingError({0, 0, 0}, 0, {10, 0, 10}), 45, 1e-3);
    EXPECT_NEAR(GroundDriver::HeadingError({0, 0, 0}, 0, {-10, 0, 10}), -45, 1e-3);
    // The allowed error shrinks with distance, as a body looks narrower from afar, but does not
    // fall below 2.5 even at 200.
    EXPECT_GT(GroundDriver::AimTolerance(5), GroundDriver::AimTolerance(20));
    EXPECT_GE(GroundDriver::AimTolerance(200), 2.5f);
}

}  // namespace
}  // namespace game::autoplay
