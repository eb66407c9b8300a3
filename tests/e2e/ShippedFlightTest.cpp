// The shipped robot flies in Career 1, driven through its on-screen flight buttons: it takes off,
// climbs, boosts along the street with a wider view, speed lines and the jet sound, and lands;
// the other forms' switch buttons are enabled only near the ground.
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/kits/CharacterMotor.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/player/FlyControllerC.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

class ShippedFlight : public ShippedGame {
protected:
    // Puts a finger on the robot's button `name` and keeps it there.
    void Press(const std::string& name) {
        tf::GameObject* b = Get(std::string(kRobotControls) + "/" + name);
        ASSERT_TRUE(b && b->activeInHierarchy()) << name;
        const tf::Rect r = b->GetComponent<tf::RectTransform>()->screenRect();
        ASSERT_EQ(tf::EventSystem::Find()->Raycast(r.center()), b) << name << " is on top";
        tf::EventSystem::Find()->PointerDown(kFinger, r.center());
        m_held = r.center();
    }
    void Lift() { tf::EventSystem::Find()->PointerUp(kFinger, m_held); }
    bool SwitchEnabled(int form) const {
        tf::GameObject* b = GM()->Players[size_t(form)].SwitchBtn.get();
        return b && b->GetComponent<tf::Button>()->interactable;
    }
    float Height() const { return robot->transform()->position().y; }

    tf::GameObject* robot = nullptr;
    game::FlyControllerC* fly = nullptr;

private:
    static constexpr int kFinger = 3;
    tf::Vector2 m_held{0, 0};
};

TEST_F(ShippedFlight, TheRobotTakesOffClimbsBoostsAndLandsThroughItsButtons) {
    PlayCareerOne();
    robot = GM()->Players[0].player.get();
    ASSERT_TRUE(robot && robot->activeInHierarchy());
    fly = robot->GetComponent<game::FlyControllerC>();
    ASSERT_NE(fly, nullptr);
    auto* anim = robot->GetComponent<tf::Animator>();
    auto* cam = GM()->Players[0].PlayerCam->GetComponent<tf::Camera>();
    ASSERT_TRUE(cam && cam->gameObject()->activeInHierarchy());
    EXPECT_EQ(cam->fieldOfView, 40);
    for (const auto& [button, icon] : {std::pair{"TakeOff", "IconTakeOff"},
                                       {"Climb", "IconClimb"},
                                       {"Descend", "IconDescend"},
                                       {"Boost", "IconBoost"}}) {
        tf::GameObject* pic = Get(std::string(kRobotControls) + "/" + button + "/Icon");
        ASSERT_NE(pic, nullptr) << button;
        const auto* img = pic->GetComponent<tf::Image>();
        EXPECT_EQ(img->spriteAsset.name(), icon);
        EXPECT_NE(img->sprite, nullptr) << icon;
    }
    ASSERT_TRUE(SwitchEnabled(1) && SwitchEnabled(2));
    const float ground = Height();

    // Take off: one tap lifts the robot for a second.
    Tap(std::string(kRobotControls) + "/TakeOff");
    EXPECT_TRUE(fly->isFlying);
    EXPECT_TRUE(log.Has("Fly True"));
    Run(1.2f);
    EXPECT_FALSE(fly->soaring());
    EXPECT_NEAR(Height() - ground, 0.15f * 60, 0.5f) << "0.15 units a frame for a second";
    EXPECT_EQ(anim->currentStateName(), "Fly");
    EXPECT_FALSE(SwitchEnabled(1)) << "no switching high above the ground";
    EXPECT_FALSE(SwitchEnabled(2));

    // Climb while the button is held.
    const float before = Height();
    Press("Climb");
    Run(2);
    Lift();
    Step(2);
    EXPECT_GT(Height() - before, 4.0f);
    const float cruise = Height();

    // Boost along the street: faster, a wider view, speed lines with the jet sound.
    const tf::Vector3 from = robot->transform()->position();
    Press("Boost");
    Run(1.5f);
    tf::GameObject* lines = Get("Robot/SpeedLines");
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->activeInHierarchy());
    EXPECT_TRUE(lines->GetComponent<tf::AudioSource>()->isPlaying());
    EXPECT_TRUE(fly->boosting());
    EXPECT_GT(cam->fieldOfView, 55);
    EXPECT_LT(fly->Stamina, 95);
    Lift();
    Step(2);
    const tf::Vector3 to = robot->transform()->position();
    EXPECT_GT(glm::length(tf::Vector3(to.x - from.x, 0, to.z - from.z)), 20.0f);
    EXPECT_NEAR(Height(), cruise, 1.0f) << "a boost keeps the height";
    EXPECT_FALSE(fly->boosting());
    Run(0.5f);
    EXPECT_FALSE(lines->activeInHierarchy());

    // Descend and land.
    Press("Descend");
    EXPECT_TRUE(RunUntil([&] { return !fly->isFlying; }, 20));
    Lift();
    EXPECT_TRUE(SwitchEnabled(1)) << "near the ground switching is allowed again";
    EXPECT_TRUE(SwitchEnabled(2));
    auto* motor = robot->GetComponent<tf::CharacterMotor>();
    EXPECT_TRUE(RunUntil([&] { return motor->grounded(); }, 5));
    EXPECT_NEAR(Height(), ground, 0.3f);
    EXPECT_TRUE(RunUntil([&] { return anim->currentStateName() == "Idle"; }, 2));

    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0)
        << ::testing::PrintToString(log.Lines(tf::LogLevel::Warning));
}

}  // namespace
}  // namespace triform::e2e
