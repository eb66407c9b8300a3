// Parking at a transport checkpoint: the shared ring fills while the player is inside, leaving
// keeps the fill, a full ring completes the checkpoint once.
#include "tests/game/missions/MissionFixture.h"

namespace game::test {
namespace {

// Adds nothing to the fixture but its own suite name. The tests share the fixture's one ring image
// and one parking panel, which is why the fill outlives a single checkpoint.
struct CheckPoints : MissionFixture {};

// A checkpoint sets itself up on its first frame: it takes the shared ring, picks its icon and
// hides the drop-off it is linked to. The flag passed to CheckPoint chooses the kind, true for a
// pick-up. The hidden drop-off has its icon already, but is not in the live list.
TEST_F(CheckPoints, FirstFrameTakesTheRingHidesTheDropOffAndShowsTheKindsIcon) {
    StartTransport(2);
    PickDropCheckPoint* drop = CheckPoint("Drop", {40, 0, 0}, false);
    PickDropCheckPoint* pick = CheckPoint("Pick", {0, 0, 0}, true, drop->gameObject());
    EXPECT_EQ(pick->parkingImage(), nullptr);  // before its first frame
    Step();
    EXPECT_EQ(pick->parkingImage(), ring.get());
    EXPECT_FALSE(drop->gameObject()->activeSelf());
    auto* marker = pick->GetComponent<tf::MinimapMarker>();
    EXPECT_TRUE(marker->enabled());
    EXPECT_EQ(marker->icon, pickIcon.shared());
    EXPECT_TRUE(marker->shown());
    EXPECT_EQ(drop->GetComponent<tf::MinimapMarker>()->icon, dropIcon.shared());
    // Only the open checkpoint is one to drive to.
    ASSERT_EQ(PickDropCheckPoint::live().size(), 1u);
    EXPECT_EQ(PickDropCheckPoint::live()[0], pick);
}

// A step lasts 0.02 s and a full ring takes five seconds, so each step adds 0.004. The step of
// arrival counts too: 1 + 99 steps give 0.4.
TEST_F(CheckPoints, RingFillsByAFifthASecondFromTheFirstStepInsideWithThePanelShown) {
    StartTransport(2);
    CheckPoint("Pick", {0, 0, 0}, true);
    Step();
    EXPECT_FALSE(PanelShown());
    MoveTo(vehicle.get(), {0, 0, 0});
    Step();  // the step the vehicle arrives
    EXPECT_TRUE(PanelShown());
    EXPECT_NEAR(ring->fillAmount, kPerStep, 1e-6f);
    Step(99);
    EXPECT_NEAR(ring->fillAmount, 100 * kPerStep, 1e-4f);
    EXPECT_NEAR(ring->fillAmount, 0.4f, 1e-4f);  // two seconds of five
}

TEST_F(CheckPoints, LeavingAt60PercentKeepsTheFillAndTheNextCheckPointContinuesFromThere) {
    StartTransport(2);
    PickDropCheckPoint* first = CheckPoint("First", {0, 0, 0}, false);
    PickDropCheckPoint* second = CheckPoint("Second", {60, 0, 0}, false);
    Step();
    MoveTo(vehicle.get(), {0, 0, 0});
    Step(150);  // three seconds
    EXPECT_NEAR(ring->fillAmount, 0.6f, 1e-4f);
    MoveTo(vehicle.get(), away);
    Step();
    EXPECT_FALSE(PanelShown());
    EXPECT_NEAR(ring->fillAmount, 0.6f, 1e-4f);
    EXPECT_EQ(log.Count("Exit Vehicle"), 1);
    // Another second away shows that the fill does not drain with time either.
    Step(50);
    EXPECT_NEAR(ring->fillAmount, 0.6f, 1e-4f);

    MoveTo(vehicle.get(), {60, 0, 0});
    // 0.6 + 99 x 0.004 = 0.996, just short of full. The two steps that follow cross 1 with a step
    // to spare for rounding, and completion empties the ring for the next checkpoint.
    Step(99);
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(second->gameObject()->activeSelf());
    Step(2);  // two seconds more fill it
    EXPECT_FALSE(second->gameObject()->activeSelf());
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(ring->fillAmount, 0);
    EXPECT_FALSE(PanelShown());
}

// The panel has to come back on the very step of re-entry, and that step already adds its 0.004 to
// the 0.2 from before. The vehicle returns to a different spot, so being inside the volume is what
// counts, not its centre.
TEST_F(CheckPoints, ReEnteringContinuesTheFillAndShowsThePanelOnTheFirstStepInside) {
    StartTransport(2);
    CheckPoint("Pick", {0, 0, 0}, true);
    Step();
    MoveTo(vehicle.get(), {0, 0, 0});
    Step(50);
    const float before = ring->fillAmount;
    EXPECT_NEAR(before, 0.2f, 1e-4f);
    MoveTo(vehicle.get(), away);
    Step(20);
    EXPECT_FALSE(PanelShown());
    MoveTo(vehicle.get(), {2, 0, 1});
    Step();
    EXPECT_TRUE(PanelShown());
    EXPECT_NEAR(ring->fillAmount, before + kPerStep, 1e-5f);
}

// Which colliders count as the player: their own tag or their root's.
TEST_F(CheckPoints, ACollidersOwnTagOrItsRootsTagMakesItThePlayer) {
    StartTransport(2);
    struct Case {
        const char* what;
        const char* rootTag;
        const char* ownTag;
        bool counts;
    };
    // The collider sits on the lowest of three objects, Root, Middle and Part. The last case tags
    // Middle alone and shows that the lookup checks the collider and its root, not every parent
    // between them.
    const Case cases[] = {{"own tag", "Untagged", "Player", true},
                          {"root's tag", "Player", "Untagged", true},
                          {"neither", "Untagged", "Untagged", false},
                          {"parent but not root", "Untagged", "Untagged", false}};
    float x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ring is shared, so the fill of an earlier case has to be cleared or the test for a
        // fill above 0 would pass by itself.
        ring->fillAmount = 0;
        tf::GameObject* root = tf::GameObject::Create("Root");
        root->tag = c.rootTag;
        tf::GameObject* middle = tf::GameObject::Create("Middle");
        middle->transform()->SetParent(root->transform());
        if (std::string(c.what) == "parent but not root") middle->tag = "Player";
        tf::GameObject* part = tf::GameObject::Create("Part");
        part->tag = c.ownTag;
        part->transform()->SetParent(middle->transform());
        Body(part);
        // The body starts 300 units away, so the checkpoint has its first frame before the body
        // enters.
        root->transform()->SetPosition({x, 0, -300});
        CheckPoint("Pick", {x, 0, 0}, true);
        Step();
        root->transform()->SetPosition({x, 0, 0});
        Step(10);
        EXPECT_EQ(ring->fillAmount > 0, c.counts) << ring->fillAmount;
        EXPECT_EQ(PanelShown(), c.counts);
        // The panel is shared as well. Left open by a case that counts, it would break the next
        // one that expects it hidden.
        if (PanelShown()) parkingPanel->SetActive(false);
        root->SetActive(false);  // out of the way of the next case's shared ring
        x += 100;
    }
}

// The fill is added per collider, not per player. With its own box and the two parts the vehicle
// makes three pairs, so a step adds 0.012 and ten steps give 0.12.
TEST_F(CheckPoints, EveryPlayerColliderInsideAddsItsOwnIncrementEachStep) {
    StartTransport(2);
    for (const char* n : {"Front", "Rear"}) {
        tf::GameObject* part = tf::GameObject::Create(n);
        part->transform()->SetParent(vehicle->transform());
        part->transform()->SetLocalPosition({0, 0, std::string(n) == "Front" ? 1.5f : -1.5f});
        auto* box = part->AddComponent<tf::BoxCollider>();
        box->SetSize({1, 1, 1});
        box->SetCenter({0, 1, 0});
    }
    CheckPoint("Pick", {0, 0, 0}, true);
    Step();
    MoveTo(vehicle.get(), {0, 0, 0});
    Step(10);
    // The body's three boxes each make a pair with the volume.
    EXPECT_NEAR(ring->fillAmount, 3 * 10 * kPerStep, 1e-4f);
    // 85 steps x 0.012 = 1.02, so the ring has filled and been reset, where a single collider
    // would need 250 steps.
    Step(75);
    EXPECT_FALSE(ring->gameObject()->activeInHierarchy());
    EXPECT_FLOAT_EQ(ring->fillAmount, 0);  // full well before five seconds
}

// A full pick-up closes itself, opens its drop-off and starts the boarding scene. At 249 steps the
// ring stands at 0.996 and nothing has happened yet; two more steps take it over the edge.
TEST_F(CheckPoints, AFullPickUpArmsItsDropOffPlaysTheBoardingSceneAndClosesItselfOnce) {
    StartTransport(2);
    PickDropScene* scene = BusScene();
    PickDropCheckPoint* drop = CheckPoint("Drop", {60, 0, 0}, false);
    PickDropCheckPoint* pick = CheckPoint("Pick", {0, 0, 0}, true, drop->gameObject());
    Step();
    auto* marker = pick->GetComponent<tf::MinimapMarker>();
    auto* box = pick->GetComponent<tf::BoxCollider>();
    MoveTo(vehicle.get(), {0, 0, 0});
    Step(249);
    EXPECT_TRUE(pick->gameObject()->activeSelf());
    EXPECT_FALSE(scene->CutScene->activeSelf());
    Step(2);
    EXPECT_FALSE(pick->gameObject()->activeSelf());
    EXPECT_FALSE(box->enabled());
    EXPECT_TRUE(marker->hidden());
    EXPECT_FALSE(PanelShown());
    EXPECT_FLOAT_EQ(ring->fillAmount, 0);
    EXPECT_TRUE(drop->gameObject()->activeSelf());
    // The boarding cut scene: timer paused, HUD and main camera off, the rig on with "Load".
    EXPECT_TRUE(scene->CutScene->activeSelf());
    EXPECT_TRUE(gm->timeStop);
    EXPECT_FALSE(HudShown());
    EXPECT_FALSE(gm->MainCamera->activeSelf());
    // Either answer will do: the flag may still be set, or the animator may already have moved on
    // to the boarding state.
    EXPECT_TRUE(scene->anim()->GetBool("Load") || scene->anim()->IsInState("Boarding"));
    // Reopened, the point does not fill again.
    pick->gameObject()->SetActive(true);
    // The vehicle is still parked here, and 300 steps are more than the 250 of a full ring, so a
    // point that could be used again would have filled.
    Step(300);
    EXPECT_FLOAT_EQ(ring->fillAmount, 0);
}

// No BusScene is made for this vehicle. The checkpoint still closes and arms the drop-off, but
// with no scene to play the timer and HUD carry on and no passenger is counted.
TEST_F(CheckPoints, APlayerWithoutTheVehiclesSceneStillCompletesButNothingIsDelivered) {
    StartTransport(0);  // boarding alone would win this level
    PickDropCheckPoint* drop = CheckPoint("Drop", {60, 0, 0}, false);
    PickDropCheckPoint* pick = CheckPoint("Pick", {0, 0, 0}, true, drop->gameObject());
    Step();
    MoveTo(vehicle.get(), {0, 0, 0});
    Step(251);
    EXPECT_FALSE(pick->gameObject()->activeSelf());
    EXPECT_TRUE(drop->gameObject()->activeSelf());
    EXPECT_FALSE(gm->timeStop);
    EXPECT_TRUE(HudShown());
    // Five seconds give a delayed win time to show up, so the flag is not checked too early.
    Run(5);
    EXPECT_FALSE(GameManager::levelUpInProgress);
    EXPECT_EQ(GameManager::levelScore, 0);
}

// The scene exists with two passengers seated, but without its rig. The drop-off still fills, yet
// the passengers stay on board, the timer is not paused and the level is not won.
TEST_F(CheckPoints, ADropOffWithoutARigOnTheVehicleCompletesSilently) {
    StartTransport(1);
    PickDropScene* scene = BusScene(2, false);
    CheckPoint("Drop", {0, 0, 0}, false);
    Step();
    MoveTo(vehicle.get(), {0, 0, 0});
    Step(251);
    EXPECT_EQ(Seated(scene), 2);  // nothing played: still seated
    EXPECT_FALSE(gm->timeStop);
    Run(5);
    EXPECT_FALSE(GameManager::levelUpInProgress);
}

}  // namespace
}  // namespace game::test
