// The vehicle's cut scenes: what starting one switches off, and what its end does by level.
#include "tests/game/missions/MissionFixture.h"

namespace game::test {
namespace {

struct TransportCutScenes : MissionFixture {
    int delivered = 0;
    void CountDeliveries() {
        hub->EventLevelUp.AddListener([this] { ++delivered; });
    }
};

TEST_F(TransportCutScenes, PlayingPausesTheTimerHidesTheHudAndCameraAndFiresTheRigsTrigger) {
    StartTransport(2);
    PickDropScene* scene = BusScene(3);
    EXPECT_EQ(Seated(scene), 0);
    scene->PlayCutScene(true);
    EXPECT_TRUE(gm->timeStop);
    EXPECT_FALSE(HudShown());
    EXPECT_FALSE(mainControls->activeSelf());
    EXPECT_FALSE(gm->MainCamera->activeSelf());
    EXPECT_TRUE(scene->CutScene->activeSelf());
    Step();
    EXPECT_TRUE(scene->anim()->IsInState("Boarding"));
    EXPECT_EQ(Seated(scene), 0);
    scene->CutSceneEnd(false);
    EXPECT_EQ(Seated(scene), 3);

    scene->PlayCutScene(false);  // leaving: the seats empty at once
    EXPECT_EQ(Seated(scene), 0);
    Step();
    EXPECT_TRUE(scene->anim()->IsInState("Leaving"));
}

TEST_F(TransportCutScenes, WithoutARigNothingStarts) {
    StartTransport(2);
    PickDropScene* scene = BusScene(2, false);
    scene->SetBusPrisoners(true);
    scene->PlayCutScene(false);
    EXPECT_FALSE(gm->timeStop);
    EXPECT_TRUE(HudShown());
    EXPECT_TRUE(gm->MainCamera->activeSelf());
    EXPECT_EQ(Seated(scene), 2);
}

// The end of each cut scene by level index: passengers at start, seated after boarding, and
// whether the delivery is reported.
TEST_F(TransportCutScenes, EndsByLevelIndex) {
    struct Case {
        int level;
        bool boarding;
        int seatedAtStart;
        int seatedAfter;
        bool delivered;
    };
    const Case cases[] = {
        {0, true, 0, 2, true},  {0, false, 0, 0, true}, {1, true, 2, 2, false},
        {1, false, 2, 0, true}, {2, true, 0, 2, false}, {2, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.boarding ? " boarding" : " leaving"));
        StartTransport(c.level);
        PickDropScene* scene = BusScene(2);
        EXPECT_EQ(Seated(scene), c.seatedAtStart);
        Run(1);
        scene->PlayCutScene(c.boarding);
        Run(3);
        EXPECT_TRUE(gm->timeStop);
        const int before = GameManager::levelScore;
        auto* relay = scene->CutScene->GetComponent<PickDropEvent>();
        if (c.boarding)
            relay->LoadComplete();
        else
            relay->DropComplete();
        const int bonus = GameManager::levelScore - before;
        EXPECT_GE(bonus, 250);
        EXPECT_LE(bonus, 549);
        EXPECT_EQ(Seated(scene), c.seatedAfter);
        EXPECT_FALSE(scene->CutScene->activeSelf());
        EXPECT_TRUE(gm->MainCamera->activeSelf());
        EXPECT_EQ(GameManager::levelUpInProgress, c.delivered);
        // A delivery hides the HUD for the result; otherwise play goes on with it shown.
        EXPECT_EQ(HudShown(), !c.delivered);
        if (!c.delivered) {
            EXPECT_FALSE(gm->timeStop);
        }
        // The bonus goes straight to the score: the floating score text is not shown.
        EXPECT_FALSE(hub->FloatingScoreText->gameObject()->activeSelf() &&
                     hub->FloatingScoreText->text.find('+') != std::string::npos);
        Run(3);
        EXPECT_EQ(gm->phase() == LevelPhase::Ended, c.delivered);
        EndTransport();
    }
}

TEST_F(TransportCutScenes, BonusesCoverTheirWholeRange) {
    StartTransport(2);
    PickDropScene* scene = BusScene();
    int low = 1 << 30, high = 0;
    for (int i = 0; i < 400; ++i) {
        const int before = GameManager::levelScore;
        scene->PlayCutScene(true);
        scene->CutSceneEnd(false);
        low = std::min(low, GameManager::levelScore - before);
        high = std::max(high, GameManager::levelScore - before);
    }
    EXPECT_EQ(low, 250);
    EXPECT_EQ(high, 549);
}

// A cut scene that ends while a level end is under way leaves the HUD hidden and the countdown
// held, but still adds its bonus and reports.
TEST_F(TransportCutScenes, EndingAfterALevelEndBeganKeepsTheHudHiddenAndTheTimerHeld) {
    struct Case {
        const char* what;
        bool fail;
        bool droped;
    };
    const Case cases[] = {{"failure, leaving", true, true},
                          {"failure, boarding", true, false},
                          {"success, leaving", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartTransport(c.droped ? 2 : 0);
        PickDropScene* scene = BusScene();
        CountDeliveries();
        scene->PlayCutScene(!c.droped);
        if (c.fail)
            gm->LevelFail(2);  // the bus is destroyed during the cut scene
        else
            gm->LevelUP(2);
        Run(0.5f);
        const int before = GameManager::levelScore;
        if (c.droped)
            scene->CutSceneEnd(true);
        else
            scene->CutSceneEnd(false);
        EXPECT_FALSE(HudShown());
        EXPECT_FALSE(mainControls->activeSelf());
        EXPECT_TRUE(gm->timeStop);
        EXPECT_GE(GameManager::levelScore - before, 250);
        EXPECT_TRUE(gm->MainCamera->activeSelf());  // the picture comes back, not the HUD
        Run(6);
        EXPECT_FALSE(HudShown());
        // The delivery report is ignored during a failure; a success reports once.
        EXPECT_EQ(delivered, c.fail ? 0 : 1);
        EXPECT_EQ(GameManager::levelFailInProgress, c.fail);
        EndTransport();
    }
}

TEST_F(TransportCutScenes, TheRigsEventsEndTheRightSceneAndAnEmptyRelayDoesNothing) {
    StartTransport(2);
    PickDropScene* scene = BusScene(1);
    tf::GameObject* rig = scene->CutScene.get();
    auto* relay = rig->GetComponent<PickDropEvent>();
    scene->PlayCutScene(true);
    relay->LoadComplete();
    EXPECT_EQ(Seated(scene), 1);
    EXPECT_FALSE(GameManager::levelUpInProgress);
    scene->PlayCutScene(false);
    relay->DropComplete();
    EXPECT_TRUE(GameManager::levelUpInProgress);

    PickDropEvent loose;
    loose.LoadComplete();
    loose.DropComplete();
}

}  // namespace
}  // namespace game::test
