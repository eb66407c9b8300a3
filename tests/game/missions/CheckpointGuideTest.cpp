// The HUD's pointer to the open checkpoint: where its icon sits on the strip for each bearing,
// the side arrows, the distance text, and that it goes with the last checkpoint.
#include "game/missions/CheckpointGuide.h"
#include "tests/game/missions/MissionFixture.h"

namespace game::test {
namespace {

struct Guide : MissionFixture {
    CheckpointGuide* guide = nullptr;
    tf::Ref<tf::GameObject> strip, left, right;
    tf::Ref<tf::Text> distance;
    // Call it after StartTransport. The marker and both arrows are children of the strip, so
    // hiding the strip hides them too, whatever their own active flags say.
    void MakeGuide() {
        tf::GameObject* g = tf::GameObject::Create("Guide");
        guide = g->AddComponent<CheckpointGuide>();
        strip = tf::GameObject::Create("Strip");
        tf::GameObject* m = tf::GameObject::Create("Marker");
        m->transform()->SetParent(strip->transform());
        guide->guide = strip;
        guide->marker = m->AddComponent<tf::RectTransform>();
        guide->icon = m->AddComponent<tf::Image>();
        distance = AddText(m, "Distance");
        guide->txtDistance = distance;
        left = tf::GameObject::Create("Left");
        right = tf::GameObject::Create("Right");
        left->transform()->SetParent(strip->transform());
        right->transform()->SetParent(strip->transform());
        guide->arrowLeft = left;
        guide->arrowRight = right;
        // The strip spans 60 degrees to either side over 400 units, so a bearing of 30 puts the
        // icon at 30 / 60 * 400 = 200.
        guide->halfWidth = 400;
        guide->fieldAngle = 60;
    }
};

TEST_F(Guide, IconSlidesByBearingAndHoldsAnEndWithItsArrowBeyondTheField) {
    StartTransport(2);
    MakeGuide();
    CheckPoint("Pick", {0, 0, 0}, true);
    Step();
    EXPECT_TRUE(strip->activeSelf());
    EXPECT_EQ(guide->icon->sprite, pickIcon.shared());
    struct Case {
        float yaw;      // of the vehicle, standing 100 m south of the checkpoint
        float bearing;  // expected, clockwise from its heading
        float x;        // the icon on the strip
        bool left, right;
    };
    // The checkpoint lies due north of the vehicle, so the bearing is the yaw negated: turned to
    // -30, the vehicle has it 30 degrees to its right. At 60 the icon has just reached the end and
    // no arrow shows yet. At 90 the position would be 600, but it is held at 400 and the arrow
    // comes on.
    const Case cases[] = {{0, 0, 0, false, false},       {-30, 30, 200, false, false},
                          {30, -30, -200, false, false}, {-60, 60, 400, false, false},
                          {-90, 90, 400, false, true},   {120, -120, -400, true, false},
                          {180, 180, 400, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        vehicle->transform()->SetPosition({0, 0, -100});
        vehicle->transform()->SetEulerAngles({0, c.yaw, 0});
        Step();
        EXPECT_NEAR(std::abs(guide->bearing()), std::abs(c.bearing), 0.01f);
        // Straight behind, the bearing may come out as 180 or -180 depending on rounding, so for
        // that case the signs of the bearing and the icon, and the choice of arrow, are left open.
        // Only the magnitudes and the fact that one of the arrows shows are checked.
        if (std::abs(c.bearing) < 179) {
            EXPECT_NEAR(guide->bearing(), c.bearing, 0.01f);
        }
        EXPECT_NEAR(std::abs(guide->marker->anchoredPosition.x), std::abs(c.x), 0.1f);
        if (std::abs(c.bearing) < 179) {
            EXPECT_NEAR(guide->marker->anchoredPosition.x, c.x, 0.1f);
        }
        EXPECT_EQ(left->activeSelf() || right->activeSelf(), c.left || c.right);
        if (std::abs(c.bearing) < 179) {
            EXPECT_EQ(left->activeSelf(), c.left);
            EXPECT_EQ(right->activeSelf(), c.right);
        }
        // Turning on the spot must not change the distance, so it is the same for each yaw.
        EXPECT_EQ(distance->text, "100 m");
    }
}

TEST_F(Guide, AtTheCheckPointTheIconRestsInTheMiddle) {
    StartTransport(2);
    MakeGuide();
    CheckPoint("Pick", {0, 0, 0}, true);
    Step();
    // The points are 3 m and about 4.5 m from the centre. At the first the checkpoint is already
    // behind the vehicle, yet the bearing reads 0, which keeps the icon from jumping about while
    // the vehicle parks.
    for (const tf::Vector3& at : {tf::Vector3(0, 0, 3), tf::Vector3(-4, 0, -2)}) {
        vehicle->transform()->SetPosition(at);
        vehicle->transform()->SetEulerAngles({0, 0, 0});
        Step();
        EXPECT_FLOAT_EQ(guide->bearing(), 0);
        EXPECT_FLOAT_EQ(guide->marker->anchoredPosition.x, 0);
        EXPECT_FALSE(left->activeSelf() || right->activeSelf());
    }
    vehicle->transform()->SetPosition({0, 0, 7});  // just beyond: behind it
    Step();
    EXPECT_NEAR(std::abs(guide->bearing()), 180, 0.01f);
}

TEST_F(Guide, PointsAtTheNearestOpenCheckPointAndHidesWhenNoneIsLeft) {
    StartTransport(2);
    MakeGuide();
    // The drop-off is made first because the pick-up needs its object to link to.
    PickDropCheckPoint* drop = CheckPoint("Drop", {-80, 0, 0}, false);
    PickDropCheckPoint* pick = CheckPoint("Pick", {0, 0, 40}, true, drop->gameObject());
    Step();
    vehicle->transform()->SetPosition({0, 0, 0});
    vehicle->transform()->SetEulerAngles({0, 0, 0});
    Step();
    EXPECT_EQ(guide->target(), pick);  // the drop-off is not open yet
    EXPECT_EQ(distance->text, "40 m");
    MoveTo(vehicle.get(), {0, 0, 40});
    // 260 steps of 0.02 s are 5.2 s of standing in the box.
    Step(260);  // parked in it: complete
    MoveTo(vehicle.get(), {0, 0, 0});
    Step();
    EXPECT_EQ(guide->target(), drop);
    EXPECT_EQ(guide->icon->sprite, dropIcon.shared());
    // From the origin, heading north, the drop-off at x = -80 is square to the left.
    EXPECT_NEAR(guide->bearing(), -90, 0.01f);
    EXPECT_EQ(distance->text, "80 m");
    // With the pick-up done and the drop-off switched off, no checkpoint is open, so the target
    // becomes null and the whole strip goes.
    drop->gameObject()->SetActive(false);
    Step();
    EXPECT_EQ(guide->target(), nullptr);
    EXPECT_FALSE(strip->activeSelf());
}

}  // namespace
}  // namespace game::test
