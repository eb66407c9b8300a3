/*
 * Walks the first-play tutorial from its first step to the main menu, by way of Next or
 * SkipTutorial. Begin builds the gameplay scene with the tutorial panel inactive and hands the
 * panel to the game manager, whose level start opens it in place of the game. The tests then move
 * through the steps and check the stored "Tutorial" flag and the scene change, which takes one
 * more Step to show.
 */
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "game/frontend/Tutorial.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

class TutorialFlow : public GameFixture {
protected:
    Tutorial* tut = nullptr;
    tf::GameObject *lockedButton = nullptr, *hidden = nullptr, *controls = nullptr;

    // The gameplay scene on the first play, with a tutorial of `steps` steps; step 0's control
    // has a canvas of its own, the others are plain objects.
    void Begin(int steps) {
        // Set before the level exists, because its start reads this flag to choose between the
        // tutorial and the game.
        tf::PlayerPrefs::SetInt("Tutorial", 0);
        EnterScene("MainScene");
        MakeHub();
        tf::GameObject* panel = tf::GameObject::Create("TutorialPanel");
        panel->SetActive(false);
        tut = panel->AddComponent<Tutorial>();
        tut->ins.clear();
        for (int i = 0; i < steps; ++i) {
            BtnsInfo s;
            tf::GameObject* b = tf::GameObject::Create("Control" + std::to_string(i));
            // Gives the steps both kinds of control: one with a canvas is revealed by enabling the
            // canvas, one without by activating the object.
            if (i == 0) b->AddComponent<tf::Canvas>();
            s.ButtonObj = b;
            s.animatedHand = tf::GameObject::Create("Hand" + std::to_string(i));
            s.Discription = AddText(panel, "Description" + std::to_string(i));
            tut->ins.push_back(s);
        }
        tut->InfoPnl = tf::GameObject::Create("InfoPnl");
        tut->Nextbtn = tf::GameObject::Create("Nextbtn");
        lockedButton = tf::GameObject::Create("Attack");
        lockedButton->AddComponent<tf::Button>();
        hidden = tf::GameObject::Create("Minimap");
        // Covers both ways of locking a control: an object with a Button stays visible but stops
        // being interactable, one without is switched off.
        tut->DeactivateSpecifics = {lockedButton, hidden};
        GameManager* g = MakeLevel({});
        // The panel and controls are assigned after MakeLevel but before the first step, in time
        // for the level controller's first frame.
        g->TutorialPanel = panel;
        controls = tf::GameObject::Create("MainControls");
        controls->SetActive(false);
        g->MainControls = controls;
        g->Players[0].PlayerControls = tf::GameObject::Create("RobotControls");
        g->Players[0].PlayerControls->SetActive(false);
        Step(2);  // the level controller's first frame, then the tutorial's
    }
    // Follows the two kinds of control Begin makes. For a control with a canvas only the canvas
    // counts, not whether the object is active.
    bool Shown(int i) const {
        tf::GameObject* b = tut->ins[size_t(i)].ButtonObj.get();
        if (auto* c = b->GetComponent<tf::Canvas>()) return c->enabled();
        return b->activeSelf();
    }
    // True only while both the text and the animated hand are on.
    bool Described(int i) const {
        return tut->ins[size_t(i)].Discription->gameObject()->activeSelf() &&
               tut->ins[size_t(i)].animatedHand->activeSelf();
    }
};

TEST_F(TutorialFlow, StepsRevealControlsOneByOneAndTheLastNextReturnsToTheMenu) {
    Begin(3);
    EXPECT_TRUE(tut->gameObject()->activeInHierarchy());
    EXPECT_FALSE(log.Has("onGameStart")) << "the level is not started during the tutorial";
    EXPECT_FALSE(lockedButton->GetComponent<tf::Button>()->interactable);
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_TRUE(gm->Players[0].PlayerCam->activeSelf());
    EXPECT_TRUE(gm->Players[0].PlayerControls->activeSelf());
    EXPECT_TRUE(Shown(0) && Described(0));
    EXPECT_FALSE(Shown(1) || Shown(2));
    EXPECT_TRUE(tut->Nextbtn->activeSelf() && tut->InfoPnl->activeSelf());

    tut->Next();
    EXPECT_TRUE(Shown(0)) << "earlier controls stay revealed";
    EXPECT_FALSE(Described(0));
    EXPECT_TRUE(Shown(1) && Described(1));
    tut->Next();
    EXPECT_TRUE(Shown(2) && Described(2));
    // Slows time so that the reset to 1 by the last Next can be seen.
    tf::Time::SetTimeScale(0.00099f);
    tut->Next();
    // The scene changes only in the next step, so the tutorial and its objects can still be read
    // here.
    EXPECT_FALSE(tut->gameObject()->activeSelf());
    EXPECT_FALSE(Described(2));
    EXPECT_EQ(tf::Time::timeScale(), 1);
    EXPECT_EQ(Pref("Tutorial"), 1);
    Step();
    EXPECT_EQ(tf::SceneManager::GetActiveScene().name, "MainMenu");
}

TEST_F(TutorialFlow, WithASingleStepTheFirstNextEndsIt) {
    // Step 0 is also the last step, so Next has no further control to reveal and has to finish
    // right away.
    Begin(1);
    tut->Next();
    EXPECT_EQ(Pref("Tutorial"), 1);
    Step();
    EXPECT_EQ(tf::SceneManager::GetActiveScene().name, "MainMenu");
}

TEST_F(TutorialFlow, SkippingMarksItDoneAndKeepsTheTimeScale) {
    Begin(3);
    // Skipping leaves the scale as it finds it, unlike the last Next, so 0.5 has to survive the
    // scene change.
    tf::Time::SetTimeScale(0.5f);
    tut->SkipTutorial();
    EXPECT_EQ(Pref("Tutorial"), 1);
    Step();
    EXPECT_EQ(tf::SceneManager::GetActiveScene().name, "MainMenu");
    EXPECT_EQ(tf::Time::timeScale(), 0.5f);
    // The time scale is global, so it is put back for whatever runs next.
    tf::Time::SetTimeScale(1);
}

}  // namespace
}  // namespace game::test
