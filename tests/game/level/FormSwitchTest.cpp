// The roster's form switch: camera, controls and switch buttons, health and stamina carried from
// the old form, placement above the old form's spot, minimap and traffic, HUD; and the attack-end
// event's subscription from many threads at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/kits/BasicBehaviour.h"
#include "engine/kits/CharacterMotor.h"
#include "engine/kits/Minimap.h"
#include "engine/kits/Traffic.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Button.h"
#include "game/combat/HealthController.h"
#include "game/level/FormStamina.h"
#include "game/player/FlyControllerC.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

// Roster numbers are used throughout as 0 robot, 1 vehicle and 2 animal. Begin must run first in
// each test, because it equips the forms the other helpers look into.
class FormSwitch : public GameFixture {
protected:
    // A Career level with the robot active; every form has controls and a switch button, the
    // robot flies, the vehicle and the animal carry the movement manager, and every
    // form but `withoutHealth` (found by name) has a health component.
    void Begin(const std::string& withoutHealth = {}) {
        GameManager* g = StartLevel({});
        ASSERT_NE(g, nullptr);
        hud = tf::GameObject::Create("HUD");
        g->CanvasHUD = hud->AddComponent<tf::Canvas>();
        g->MainControls = tf::GameObject::Create("MainControls");
        // Gives every roster entry its own controls and button, so a test can tell which form's
        // were switched.
        for (auto& p : g->Players) {
            p.PlayerControls = tf::GameObject::Create(p.player->name + "Controls");
            p.SwitchBtn = tf::GameObject::Create("To" + p.player->name);
            p.SwitchBtn->AddComponent<tf::Button>();
        }
        // Only its stamina takes part in the hand-over; it does not fly here.
        robot->AddComponent<FlyControllerC>()->SetEnabled(false);
        vehicle->AddComponent<tf::BasicBehaviour>();
        animal->AddComponent<tf::BasicBehaviour>();
        for (tf::GameObject* f : {robot.get(), vehicle.get(), animal.get()})
            if (f->name != withoutHealth) f->AddComponent<HealthController>()->isPlayer = true;
        g->Map = tf::GameObject::Create("Map")->AddComponent<tf::Minimap>();
        g->AiManager = tf::GameObject::Create("Traffic")->AddComponent<tf::TrafficSpawner>();
        // Lets the new components have their first frame before a test sets values on them.
        Step();
    }
    static bool Interactable(const tf::Ref<tf::GameObject>& b) {
        return b->GetComponent<tf::Button>()->interactable;
    }
    // Not for the form that Begin left without health. It also works on a form that is switched
    // off, which the tests use to look at the old form or prepare the next.
    static HealthController* Health(const tf::Ref<tf::GameObject>& f) {
        return f->GetComponent<HealthController>();
    }

    tf::GameObject* hud = nullptr;
};

TEST_F(FormSwitch, CarriesHealthAndFlightStaminaToAGroundForm) {
    Begin();
    // The robot's values differ from those given to the animal below, so a value that was not
    // carried over shows up.
    Health(robot)->CurrentHealth = 40;
    Health(robot)->MaxHealth = 100;
    auto* flight = robot->GetComponent<FlyControllerC>();
    flight->Stamina = 30;
    flight->maxStamina = 100;
    auto* manager = animal->GetComponent<tf::BasicBehaviour>();
    // Both numbers have to be replaced by the robot's 30 of 100. Current and maximum are carried
    // as they are, not scaled: keeping the maximum of 150 and the same share would give 45.
    manager->c_Stamina = 90;
    manager->MaxStamina = 150;
    gm->ActivePlayer(2);
    EXPECT_EQ(gm->C_Player, 2);
    EXPECT_FLOAT_EQ(Health(animal)->CurrentHealth, 40);
    EXPECT_FLOAT_EQ(Health(animal)->MaxHealth, 100);
    EXPECT_FLOAT_EQ(manager->c_Stamina, 30);
    EXPECT_FLOAT_EQ(manager->MaxStamina, 100);
    // After a switch HC is the health of the form now in play and HC_old that of the form just
    // left.
    EXPECT_EQ(gm->HC.get(), Health(animal));
    EXPECT_EQ(gm->HC_old.get(), Health(robot));
}

TEST_F(FormSwitch, CarriesGroundStaminaToTheFlyingFormAndNoneBetweenGroundForms) {
    Begin();
    gm->ActivePlayer(2);  // robot -> animal
    auto* animalManager = animal->GetComponent<tf::BasicBehaviour>();
    // Set after the switch, which has just overwritten the animal's stamina with the robot's.
    animalManager->c_Stamina = 25;
    animalManager->MaxStamina = 80;
    Health(animal)->CurrentHealth = 55;
    auto* vehicleManager = vehicle->GetComponent<tf::BasicBehaviour>();
    vehicleManager->c_Stamina = 70;
    vehicleManager->MaxStamina = 90;
    // Stamina passes only between the flying form and a ground form, so the vehicle keeps its own
    // 70 of 90 instead of the animal's 25 of 80.
    gm->ActivePlayer(1);  // ground -> ground: health only
    EXPECT_FLOAT_EQ(Health(vehicle)->CurrentHealth, 55);
    EXPECT_FLOAT_EQ(vehicleManager->c_Stamina, 70);
    EXPECT_FLOAT_EQ(vehicleManager->MaxStamina, 90);
    // Only the current value changes, so the robot should receive 12 of 90.
    vehicleManager->c_Stamina = 12;
    gm->ActivePlayer(0);  // ground -> flying
    auto* flight = robot->GetComponent<FlyControllerC>();
    EXPECT_FLOAT_EQ(flight->Stamina, 12);
    EXPECT_FLOAT_EQ(flight->maxStamina, 90);
    // The 55 set on the animal has passed through the vehicle to the robot, so health is carried
    // on each switch whatever kind the forms are.
    EXPECT_FLOAT_EQ(Health(robot)->CurrentHealth, 55);
}

TEST_F(FormSwitch, FindsTheFlightSideOnlyOnTheFlyingForm) {
    Begin();
    // Each form has just one side: flight stamina on the robot, movement stamina on the ground
    // forms. The hand-over needs one of each and returns false for two ground forms or when there
    // is no old form.
    EXPECT_TRUE(FlightStamina(robot.get()));
    EXPECT_FALSE(FlightStamina(animal.get())) << "the movement manager is not the flight side";
    EXPECT_FALSE(MovementStamina(robot.get()));
    EXPECT_FALSE(HandOverStamina(vehicle.get(), animal.get()));
    EXPECT_FALSE(HandOverStamina(nullptr, animal.get()));
}

TEST_F(FormSwitch, PlacesTheNewFormFiveUnitsAboveTheOldFacingTheSameWay) {
    Begin();
    // The height is 0.5 + 5 = 5.5. Nonzero x and z show that only the height is shifted.
    robot->transform()->SetPosition({3, 0.5f, -4});
    robot->transform()->SetEulerAngles({0, 70, 0});
    gm->ActivePlayer(1);
    const tf::Vector3 p = vehicle->transform()->position();
    EXPECT_NEAR(p.x, 3, 1e-4);
    EXPECT_NEAR(p.y, 5.5f, 1e-4);
    EXPECT_NEAR(p.z, -4, 1e-4);
    // Compares the angle between the two rotations, since equal rotations can have different
    // components.
    EXPECT_LT(tf::math::Angle(vehicle->transform()->rotation(), robot->transform()->rotation()),
              0.01f);
}

TEST_F(FormSwitch, ActivatesTheNewFormWithItsCameraControlsButtonsMapAndTraffic) {
    Begin();
    gm->Players[0].PlayerCam->SetActive(false);  // the switch hid the old camera
    gm->ActivePlayer(2);
    const auto& p = gm->Players;
    EXPECT_FALSE(robot->activeSelf());
    EXPECT_TRUE(animal->activeSelf());
    // The main camera has to follow the switch as well, or it would still refer to the old form's
    // hidden camera.
    EXPECT_EQ(gm->MainCamera.get(), p[2].PlayerCam.get());
    EXPECT_TRUE(p[2].PlayerCam->activeSelf());
    EXPECT_FALSE(p[0].PlayerControls->activeSelf());
    EXPECT_FALSE(p[1].PlayerControls->activeSelf());
    EXPECT_TRUE(p[2].PlayerControls->activeSelf());
    // The forms not in play can be chosen; the active form's own button is disabled, as there is
    // nothing to switch to.
    EXPECT_TRUE(Interactable(p[0].SwitchBtn));
    EXPECT_TRUE(Interactable(p[1].SwitchBtn));
    EXPECT_FALSE(Interactable(p[2].SwitchBtn));
    // The minimap follows the form's transform while the traffic spawner keeps the object itself,
    // so both references have to move to the new form.
    EXPECT_EQ(gm->Map->target.get(), animal->transform());
    EXPECT_EQ(gm->AiManager->player.get(), animal.get());
}

TEST_F(FormSwitch, ShowsTheHudAgainEvenIfItWasHiddenBefore) {
    Begin();
    // Hides the main controls together with the canvas, and the switch has to bring both back.
    gm->ToggleCanvasHUD(false);
    gm->ActivePlayer(1);
    EXPECT_TRUE(gm->CanvasHUD->enabled());
    EXPECT_TRUE(gm->MainControls->activeSelf());
}

// One way a level can end; each case sets exactly one of the two flags, so each is shown to be
// enough by itself.
struct EndingCase {
    const char* name;
    bool levelUp, levelFail;
};

class FormSwitchAtLevelEnd : public FormSwitch, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(FormSwitchAtLevelEnd, NeitherShowsTheHudNorTheControls) {
    Begin();
    // Hidden beforehand, because a HUD that was already visible could not show whether the switch
    // leaves it alone.
    gm->ToggleCanvasHUD(false);
    GameManager::levelUpInProgress = GetParam().levelUp;
    GameManager::levelFailInProgress = GetParam().levelFail;
    gm->ActivePlayer(1);
    EXPECT_EQ(gm->C_Player, 1) << "the switch itself completes";
    EXPECT_TRUE(vehicle->activeSelf());
    EXPECT_FALSE(gm->CanvasHUD->enabled());
    EXPECT_FALSE(gm->MainControls->activeSelf());
    EXPECT_FALSE(gm->Players[1].PlayerControls->activeSelf());
    // The flags are static and outlive the fixture; left set, they would make later tests run as
    // if their level were ending. The checks above are EXPECTs, so a failing one still reaches
    // this line.
    GameManager::levelUpInProgress = GameManager::levelFailInProgress = false;
}

// The generator turns the case name into the test's suffix, so names have to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Ends, FormSwitchAtLevelEnd,
                         ::testing::Values(EndingCase{"Success", true, false},
                                           EndingCase{"Failure", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormSwitch, ANewFormWithoutHealthKeepsItsOwnSpotAndTheSwitchCompletes) {
    Begin("Vehicle");
    // The two spots lie far apart: had the vehicle been placed above the robot, it would be at x =
    // 1 and y = 5 instead of 20 and 0.
    vehicle->transform()->SetPosition({20, 0, 20});
    robot->transform()->SetPosition({1, 0, 1});
    gm->ActivePlayer(1);
    EXPECT_EQ(gm->C_Player, 1);
    EXPECT_NEAR(vehicle->transform()->position().x, 20, 1e-4);
    EXPECT_NEAR(vehicle->transform()->position().y, 0, 1e-4);
}

TEST_F(FormSwitch, AnOldFormWithoutHealthLeavesTheNewFormsHealthAndStillPlacesIt) {
    Begin("Robot");
    Health(vehicle)->MaxHealth = 120;  // filled to it when the vehicle first wakes
    robot->transform()->SetPosition({1, 0, 2});
    // There is no health to carry over, so the vehicle keeps its own 120, but it is still placed 5
    // units above the robot's height of 0.
    gm->ActivePlayer(1);
    EXPECT_EQ(gm->C_Player, 1);
    EXPECT_FLOAT_EQ(Health(vehicle)->CurrentHealth, 120);
    EXPECT_FLOAT_EQ(Health(vehicle)->MaxHealth, 120);
    EXPECT_NEAR(vehicle->transform()->position().y, 5, 1e-4);
    // The fixture's level has a traffic spawner but no city, which the spawner says; nothing
    // else is worth a warning here.
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning) - log.CountContaining("no city, no traffic"),
              0);
}

TEST_F(FormSwitch, AFormOutsideTheRosterIsRefused) {
    Begin();
    // The roster holds forms 0 to 2, so 3 is the first number outside it. The refusal leaves the
    // current form in play and is logged once.
    gm->ActivePlayer(3);
    EXPECT_EQ(gm->C_Player, 0);
    EXPECT_TRUE(robot->activeSelf());
    EXPECT_EQ(log.CountContaining("no form 3 in the roster"), 1);
}

// --- attack end ----------------------------------------------------------------------------------

struct AttackEndListener {
    int heard = 0;
    void Heard() { ++heard; }
};

TEST(AttackDisabled, RaisingWithoutSubscribersDoesNothingAndSubscribersHearIt) {
    // The event is static and shared by all tests, so handlers left by earlier ones are dropped
    // before anything is counted.
    GameManager::OnAttackDisabled.Clear();
    GameManager::OnAttackDisabled.Raise();
    AttackEndListener l;
    // The handler refers to the local listener, so it has to be unsubscribed before the listener
    // goes out of scope.
    const auto id = GameManager::OnAttackDisabled.Subscribe([&] { l.Heard(); });
    GameManager::OnAttackDisabled.Raise();
    GameManager::OnAttackDisabled.Unsubscribe(id);
    GameManager::OnAttackDisabled.Raise();
    // Three raises but one heard: the first comes before the subscription and the last after its
    // removal.
    EXPECT_EQ(l.heard, 1);
}

TEST(AttackDisabled, SubscribingFromManyThreadsAtOnceLosesNoHandler) {
    GameManager::OnAttackDisabled.Clear();
    constexpr int kThreads = 8, kEach = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            // Each thread keeps its own list of ids, so the event is the only thing the threads
            // share.
            std::vector<tf::SubscriptionId> ids;
            for (int i = 0; i < kEach; ++i)
                ids.push_back(GameManager::OnAttackDisabled.Subscribe([] {}));
            // Removes the first half of this thread's handlers while other threads may still be
            // adding theirs, so both operations are exercised against each other.
            for (int i = 0; i < kEach / 2; ++i)
                GameManager::OnAttackDisabled.Unsubscribe(ids[size_t(i)]);
        });
    // The count is final only once every thread has finished.
    for (auto& t : threads) t.join();
    // Each thread leaves 400 - 200 = 200 handlers, so eight threads leave 1600. A lost
    // subscription or removal would change the total.
    EXPECT_EQ(GameManager::OnAttackDisabled.count(), size_t(kThreads * kEach / 2));
    GameManager::OnAttackDisabled.Clear();
}

}  // namespace
}  // namespace game::test
