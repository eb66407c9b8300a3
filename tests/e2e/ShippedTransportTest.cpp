// The shipped Transport levels played through the touch-control layer: the driver reads the
// HUD's checkpoint pointer (the icon's place on the strip, its side arrows and the distance) every
// few frames and steers and throttles with the axes, stops when the parking ring shows, and then
// watches the cut scene play with its own camera, the HUD hidden, until the level is won.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/missions/CheckpointGuide.h"
#include "game/missions/PickDropCheckPoint.h"
#include "game/missions/PickDropScene.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

class ShippedTransport : public ShippedGame {
protected:
    static constexpr const char* kGuide = "CanvasHUD/CheckpointGuide";
    static constexpr const char* kStrip = "CanvasHUD/CheckpointGuide/Strip";
    static constexpr const char* kParking = "CanvasHUD/ParkingPanel";

    tf::GameObject* Bus() { return GM()->Players[1].player.get(); }
    game::PickDropScene* Scene() { return Bus()->GetComponent<game::PickDropScene>(); }
    game::CheckpointGuide* Guide() {
        tf::GameObject* g = Find(kGuide);
        return g ? g->GetComponent<game::CheckpointGuide>() : nullptr;
    }
    bool HudShown() {
        tf::GameObject* c = Find("CanvasHUD");
        return c && c->GetComponent<tf::Canvas>()->enabled();
    }
    int Seated() {
        int n = 0;
        for (auto& p : Scene()->SeatedPrisoners) n += p && p->gameObject()->activeInHierarchy();
        return n;
    }

    void Play(int level) {
        OpenLevel(game::LevelType::Transport, level);
        ASSERT_NE(GM(), nullptr);
        Run(0.5f);
        Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
        Run(0.5f);
        ASSERT_EQ(GM()->C_Player, 1);
        ASSERT_TRUE(Bus()->activeInHierarchy());
    }

    // What the pointer on the HUD shows: the bearing read back from the icon's place on the
    // strip (a side arrow: beyond the strip's end), and the distance from its text.
    struct Seen {
        bool shown = false;
        float bearing = 0;
        float distance = 0;
    };
    Seen Look() {
        Seen s;
        game::CheckpointGuide* g = Guide();
        s.shown = g && Shown(kStrip);
        if (!s.shown) return s;
        const float x = Get(std::string(kStrip) + "/Marker")
                            ->GetComponent<tf::RectTransform>()
                            ->anchoredPosition.x;
        s.bearing = x / g->halfWidth * g->fieldAngle;
        if (Shown(std::string(kStrip) + "/Left")) s.bearing = -120;
        if (Shown(std::string(kStrip) + "/Right")) s.bearing = 120;
        const std::string d =
            Get(std::string(kStrip) + "/Marker/Distance")->GetComponent<tf::Text>()->text;
        s.distance = std::stof(d);
        return s;
    }

    // Drives to the checkpoint the pointer shows and stands in it until its ring is full and a
    // cut scene takes over (false after `seconds`). The bus coasts, so the driver judges its speed
    // by how fast the shown distance falls and brakes ("Vertical" below 0 while rolling) to come
    // in slowly and to stop on the ring's panel.
    bool DriveAndPark(float seconds, float* ringSeen = nullptr) {
        const int frames = int(seconds / kStep);
        constexpr int kLook = 6;
        float lastDistance = -1;
        for (int i = 0; i < frames; i += kLook) {
            if (Scene()->CutScene->activeSelf()) {
                Input().SetAxis("Vertical", 0);
                Input().SetAxis("Horizontal", 0);
                return true;
            }
            const Seen s = Look();
            const float closing =
                s.shown && lastDistance >= 0 ? (lastDistance - s.distance) / (kLook * kStep) : 0;
            lastDistance = s.shown ? s.distance : -1;
            if (Shown(kParking)) {
                Input().SetAxis("Horizontal", 0);
                Input().SetAxis("Vertical",
                                std::abs(closing) > 0.3f ? -std::copysign(1.0f, closing) : 0.0f);
                if (ringSeen) *ringSeen = std::max(*ringSeen, GM()->ParkingImage->fillAmount);
            } else if (s.shown) {
                Input().SetAxis("Horizontal", std::clamp(s.bearing / 25.0f, -1.0f, 1.0f));
                // Full speed far off; near the checkpoint about 0.4 m/s per metre left.
                float wanted = std::clamp(s.distance * 0.4f, 1.5f, 12.0f);
                if (std::abs(s.bearing) > 45) wanted = 2.0f;
                const float throttle = closing < wanted       ? 1.0f
                                       : closing > wanted + 2 ? -1.0f
                                                              : 0.0f;
                Input().SetAxis("Vertical", throttle);
            }
            Step(kLook);
        }
        return false;
    }

    // The cut-scene camera looks at the bus with nothing in between and is inside no collider.
    void ExpectCameraClear(tf::GameObject* cam) {
        const tf::Vector3 eye = cam->transform()->position();
        for (tf::Collider* c : tf::Physics::OverlapSphere(eye, 0.5f))
            ADD_FAILURE() << "camera inside " << c->gameObject()->name;
        const tf::Vector3 bus = Bus()->transform()->position() + tf::Vector3(0, 1, 0);
        tf::RaycastHit hit;
        ASSERT_TRUE(tf::Physics::Raycast(
            eye, glm::normalize(bus - eye), hit, glm::distance(bus, eye) + 2,
            tf::layers::kDefaultRaycastLayers, tf::QueryTriggerInteraction::Ignore));
        EXPECT_TRUE(hit.transform() == Bus()->transform() ||
                    hit.transform()->IsChildOf(Bus()->transform()))
            << "view blocked by " << hit.transform()->gameObject()->name;
        // The bus is in the picture.
        auto* camera = cam->GetComponent<tf::Camera>();
        ASSERT_NE(camera, nullptr);
        const tf::Vector3 toBus = glm::normalize(bus - eye);
        EXPECT_GT(glm::dot(toBus, cam->transform()->forward()), std::cos(glm::radians(25.0f)));
    }

    // Plays the cut scene that has just started to its end, checking what a player sees.
    void WatchCutScene(const std::string& state) {
        game::PickDropScene* scene = Scene();
        tf::GameObject* rig = scene->CutScene.get();
        tf::GameObject* cam = Get("Vehicle/CutScene/CutCamera");
        ASSERT_TRUE(rig->activeInHierarchy());
        EXPECT_FALSE(HudShown());
        EXPECT_FALSE(GM()->MainCamera->activeSelf());
        EXPECT_TRUE(GM()->timeStop);
        Step(2);
        EXPECT_TRUE(scene->anim()->IsInState(state));
        ExpectCameraClear(cam);
        // The prisoners walk.
        tf::GameObject* p1 = Get("Vehicle/CutScene/Prisoner1");
        const tf::Vector3 before = p1->transform()->localPosition();
        const float timer = GM()->myTimer;
        Run(1.5f);
        EXPECT_GT(glm::distance(before, p1->transform()->localPosition()), 0.5f);
        EXPECT_FALSE(HudShown());
        EXPECT_FLOAT_EQ(GM()->myTimer, timer);  // the countdown holds
        EXPECT_TRUE(RunUntil([&] { return !rig->activeSelf(); }, 6)) << "cut scene never ended";
        EXPECT_TRUE(GM()->MainCamera->activeSelf());
    }

    void ExpectWon(int scoreBefore) {
        EXPECT_TRUE(RunUntil([&] { return Shown(Hub("GameplayRoot/SuccessPanel")); }, 4));
        EXPECT_EQ(GM()->phase(), game::LevelPhase::Ended);
        EXPECT_GE(game::GameManager::levelScore - scoreBefore, 250 + 100);  // bonus and end
        EXPECT_FALSE(HudShown());
    }
};

TEST_F(ShippedTransport, LevelOneDrivesToThePickUpParksBoardsAndWins) {
    Play(0);
    EXPECT_EQ(Seated(), 0);
    Seen first = Look();
    ASSERT_TRUE(first.shown) << "the HUD shows nowhere to drive";
    EXPECT_GT(first.distance, 50);
    float ring = 0;
    const tf::Vector3 start = Bus()->transform()->position();
    ASSERT_TRUE(DriveAndPark(45, &ring))
        << "never parked; bus at " << ::testing::PrintToString(Bus()->transform()->position());
    EXPECT_GT(glm::distance(start, Bus()->transform()->position()), 50);
    EXPECT_GT(ring, 0.5f);  // the ring filled in view
    EXPECT_FALSE(Shown(kParking));
    EXPECT_FALSE(Find("LevelContent/Transport1/PickPoint")->activeSelf());
    const int score = game::GameManager::levelScore;
    WatchCutScene("Boarding");
    EXPECT_EQ(Seated(), 4);
    ExpectWon(score);
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0)
        << ::testing::PrintToString(log.Lines(tf::LogLevel::Warning));
}

TEST_F(ShippedTransport, LevelTwoStartsWithThePrisonersAboardAndDeliversThemAtTheDropOff) {
    Play(1);
    EXPECT_EQ(Seated(), 4);
    ASSERT_TRUE(Look().shown);
    float ring = 0;
    ASSERT_TRUE(DriveAndPark(45, &ring))
        << "never parked; bus at " << ::testing::PrintToString(Bus()->transform()->position());
    EXPECT_GT(ring, 0.5f);
    EXPECT_EQ(Seated(), 0);  // they get out
    const int score = game::GameManager::levelScore;
    WatchCutScene("Leaving");
    ExpectWon(score);
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0)
        << ::testing::PrintToString(log.Lines(tf::LogLevel::Warning));
}

TEST_F(ShippedTransport, LevelThreeBoardingArmsTheDropOffAndPlayGoesOnWithTheClock) {
    Play(2);
    EXPECT_EQ(Seated(), 0);
    tf::GameObject* drop = Find("LevelContent/Transport3/DropPoint");
    ASSERT_NE(drop, nullptr);
    EXPECT_FALSE(drop->activeSelf());
    EXPECT_TRUE(Shown(Hub("GameplayRoot/MainPnl/TimeBox")) || GM()->myTimer > 0);
    ASSERT_TRUE(DriveAndPark(30));
    EXPECT_TRUE(drop->activeSelf());
    WatchCutScene("Boarding");
    EXPECT_EQ(Seated(), 4);
    EXPECT_TRUE(HudShown());
    EXPECT_FALSE(GM()->timeStop);
    EXPECT_EQ(GM()->phase(), game::LevelPhase::Running);
    const float timer = GM()->myTimer;
    Run(1);
    EXPECT_LT(GM()->myTimer, timer - 0.9f);
    // The pointer now leads to the drop-off across the town.
    Step();
    EXPECT_EQ(Guide()->target(), drop->GetComponent<game::PickDropCheckPoint>());
    EXPECT_GT(Look().distance, 150);
}

}  // namespace
}  // namespace triform::e2e
