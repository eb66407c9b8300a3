// What the driving bot sees and where it finds its way: the bus it drives is what the chase camera
// follows; the cars of the traffic count while on screen with nothing in between; the HUD's
// checkpoint pointer is read back from its strip (the bearing, the side arrows, the distance
// written); and the streets it routes on keep a bus clear of kerbs and never climb onto them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/kits/ChaseCamera.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshData.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/autoplay/Eyes.h"
#include "game/autoplay/RoadMap.h"
#include "game/missions/CheckpointGuide.h"

namespace game::autoplay {
namespace {

tf::GameObject* Box(const char* name, const tf::Vector3& at, const tf::Vector3& size) {
    tf::GameObject* g = tf::GameObject::Create(name);
    g->transform()->SetPosition(at);
    g->AddComponent<tf::BoxCollider>()->SetSize(size);
    return g;
}

tf::GameObject* Child(const char* name, tf::GameObject* parent) {
    tf::GameObject* g = tf::GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    return g;
}

class RoadSight : public ::testing::Test {
protected:
    tf::World world;
    tf::GameObject* bus = nullptr;

    void SetUp() override {
        tf::Screen::SetSize(1920, 1080);
        bus = Box("Bus", {0, 1.45f, 0}, {2.4f, 1.9f, 5.5f});
        bus->transform()->SetRotation(tf::math::Euler(0, 90, 0));  // east
        tf::GameObject* cam = tf::GameObject::Create("BusCam");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition({-11, 4.5f, 0});
        cam->transform()->SetRotation(tf::math::Euler(10, 90, 0));
        cam->AddComponent<tf::Camera>();
        auto* chase = cam->AddComponent<tf::ChaseCamera>();
        chase->target = bus->transform();
        chase->SetEnabled(false);  // the camera stays where the test puts it
    }
};

TEST_F(RoadSight, TheBusIsWhatTheChaseCameraFollowsAndCarsInViewAreSeen) {
    tf::GameObject* cars = tf::GameObject::Create("Cars");
    struct Car {
        const char* name;
        tf::Vector3 at;
        bool seen;
    };
    const Car table[] = {{"ahead", {30, 1, 0}, true},
                         {"ahead, other lane", {25, 1, -6}, true},
                         {"behind the wall", {60, 1, 12}, false},
                         {"behind the camera", {-25, 1, 0}, false},
                         {"parked away", {40, 1, 3}, false}};
    Box("Wall", {50, 5, 8}, {1, 10, 12});
    for (const Car& c : table) {
        tf::GameObject* g = Box(c.name, c.at, {1.9f, 1.3f, 4.2f});
        g->transform()->SetParent(cars->transform(), true);
    }
    cars->transform()->GetChild(4)->gameObject()->SetActive(false);
    Box("not traffic", {15, 1, 8}, {1.9f, 1.3f, 4.2f});

    Eyes eyes;
    eyes.WatchTraffic("Cars");
    const Sight s = eyes.Look(0);
    ASSERT_TRUE(s.hasSelf);
    EXPECT_NEAR(s.self.x, 0, 1e-4);
    EXPECT_NEAR(s.heading, 90, 1e-3);
    std::vector<tf::Vector3> seen;
    for (const SeenCar& c : s.cars) seen.push_back(c.position);
    for (const Car& c : table) {
        const bool found = std::any_of(seen.begin(), seen.end(), [&](const tf::Vector3& p) {
            return glm::distance(p, c.at) < 0.01f;
        });
        EXPECT_EQ(found, c.seen) << c.name;
    }
    ASSERT_EQ(s.cars.size(), 2u);
    EXPECT_LT(glm::distance(s.cars.front().position, tf::Vector3(25, 1, -6)), 0.01f)
        << "nearest first";

    // Not watching the traffic, no cars.
    Eyes blind;
    EXPECT_TRUE(blind.Look(0).cars.empty());
}

TEST_F(RoadSight, ThePointerIsReadFromItsStrip) {
    tf::GameObject* hud = tf::GameObject::Create("Hud");
    tf::GameObject* root = Child("Pointer", hud);
    auto* guide = root->AddComponent<CheckpointGuide>();
    guide->halfWidth = 300;
    guide->fieldAngle = 60;
    tf::GameObject* strip = Child("Strip", root);
    guide->guide = strip;
    tf::GameObject* marker = Child("Marker", strip);
    auto* rect = marker->AddComponent<tf::RectTransform>();
    auto* text = Child("Distance", marker)->AddComponent<tf::Text>();
    tf::GameObject* left = Child("Left", strip);
    tf::GameObject* right = Child("Right", strip);
    left->SetActive(false);
    right->SetActive(false);

    Eyes eyes;
    eyes.WatchPointer("Hud/Pointer");
    struct Case {
        float x;
        const char* written;
        bool leftArrow, rightArrow;
        float bearing;
        int side;
        float distance;
    };
    const Case cases[] = {
        {0, "85 m", false, false, 0, 0, 85},      {150, "40 m", false, false, 30, 0, 40},
        {-300, "12 m", true, false, -60, -1, 12}, {300, "230 m", false, true, 60, 1, 230},
        {-75, "7 m", false, false, -15, 0, 7},
    };
    for (const Case& c : cases) {
        rect->anchoredPosition.x = c.x;
        text->text = c.written;
        left->SetActive(c.leftArrow);
        right->SetActive(c.rightArrow);
        const Sight s = eyes.Look(0);
        ASSERT_TRUE(s.pointer) << c.written;
        EXPECT_NEAR(s.pointer->bearing, c.bearing, 1e-3) << c.written;
        EXPECT_EQ(s.pointer->side, c.side) << c.written;
        EXPECT_FLOAT_EQ(s.pointer->distance, c.distance) << c.written;
    }
    strip->SetActive(false);
    EXPECT_FALSE(eyes.Look(0).pointer) << "no checkpoint open: the strip is hidden";
    strip->SetActive(true);
    text->text = "";
    EXPECT_FALSE(eyes.Look(0).pointer) << "nothing written: nothing read";
}

// A street 20 m wide along x between two raised blocks (kerbs 0.15 m high), and a crossing
// street along z at x = 40: the way from the west end to the north arm turns at the crossing.
class Streets : public ::testing::Test {
protected:
    tf::World world;
    void SetUp() override {
        Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
        // Blocks: x < 30 or x > 50 beside the z street, |z| > 10 beside the x street.
        for (float sx : {-1.0f, 1.0f}) {
            Box("BlockW", {-35, 0.075f, sx * 50}, {130, 0.15f, 80});
            Box("BlockE", {75, 0.075f, sx * 50}, {50, 0.15f, 80});
            Box("HouseW", {-35, 10, sx * 55}, {120, 20, 60});
        }
        walking = tf::NavMeshData::Bake(tf::NavMesh::GatherStaticGeometry(world),
                                        tf::NavMeshBuildSettings{}, nullptr);
        ASSERT_TRUE(walking);
        tf::NavMesh::SetCurrent(walking);
    }
    void TearDown() override { tf::NavMesh::SetCurrent(nullptr); }
    std::shared_ptr<tf::NavMeshData> walking;

    static bool OnStreet(const tf::Vector3& p, float margin) {
        const bool alongX = std::abs(p.z) <= 10 - margin;
        const bool alongZ = p.x >= 30 + margin && p.x <= 50 - margin;
        return alongX || alongZ;
    }
};

TEST_F(Streets, RoutesKeepToTheRoadwayClearOfTheKerbs) {
    RoadMap roads;
    const auto route = roads.Route({-60, 0, 0}, {40, 0, 60});
    ASSERT_GE(route.size(), 3u) << "a turn at the crossing";
    EXPECT_LT(glm::distance(route.back(), tf::Vector3(40, 0, 60)), 1.0f);
    for (size_t i = 0; i + 1 < route.size(); ++i)
        for (float t = 0; t <= 1; t += 0.05f) {
            const tf::Vector3 p = glm::mix(route[i], route[i + 1], t);
            EXPECT_TRUE(OnStreet(p, roads.clearance - 0.6f))
                << "off the roadway at " << p.x << ", " << p.z;
            EXPECT_LT(p.y, 0.12f) << "up on a kerb at " << p.x << ", " << p.z;
        }
    // The walking mesh cuts the corner across the block; the streets do not.
    tf::NavMeshPath walk;
    ASSERT_TRUE(tf::NavMesh::CalculatePath({-60, 0, 0}, {40, 0, 60}, -1, walk));
    bool cut = false;
    for (const tf::Vector3& c : walk.corners) cut = cut || !OnStreet(c, 0);
    EXPECT_TRUE(cut) << "the walking route stays on the street here: the test shows nothing";

    // Onto a block there is no way.
    const tf::Vector3 onBlock(-35, 0.15f, 60);
    const auto onto = roads.Route({-60, 0, 0}, onBlock);
    EXPECT_TRUE(onto.empty() || glm::distance(onto.back(), onBlock) > 5);
}

TEST_F(Streets, NoWalkingMeshNoStreets) {
    tf::NavMesh::SetCurrent(nullptr);
    RoadMap roads;
    EXPECT_TRUE(roads.Route({-60, 0, 0}, {40, 0, 60}).empty());
    EXPECT_FALSE(roads.ready());
}

}  // namespace
}  // namespace game::autoplay
