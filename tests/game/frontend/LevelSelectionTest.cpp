/*
 * Builds the level selection screen from code, runs it frame by frame and checks its buttons,
 * panels, stored preferences and the scene it loads. Open puts one panel per mode under the
 * canvas, configures the screen object and steps one frame; each test then calls the screen's
 * methods or presses a button. Progress has to be in PlayerPrefs before Open, because the progress
 * bars are already filled when it returns. A scene change becomes visible only after a further
 * Step.
 */
#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/frontend/CenterScrollItems.h"
#include "game/frontend/LevelButton.h"
#include "game/frontend/MyLevelSelection.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

class LevelSelection : public GameFixture {
protected:
    MyLevelSelection* sel = nullptr;
    tf::GameObject* canvas = nullptr;

    // The scene is entered before the canvas is made, so the canvas belongs to it. A test that
    // enters the scene again has to make a new canvas before it calls Open.
    LevelSelection() {
        EnterScene("LevelSelection");
        canvas = tf::GameObject::Create("Canvas");
        canvas->AddComponent<tf::Canvas>();
        canvas->AddComponent<tf::RectTransform>();
    }

    // Callers that want the rect to fill its parent pass a zero size and then call StretchToParent
    // on the result.
    static tf::RectTransform* Rect(tf::GameObject* g, tf::Vector2 size) {
        auto* r = g->AddComponent<tf::RectTransform>();
        r->sizeDelta = size;
        return r;
    }
    tf::GameObject* Child(tf::GameObject* parent, const std::string& name) {
        tf::GameObject* g = tf::GameObject::Create(name);
        g->transform()->SetParent(parent->transform());
        return g;
    }

    // One mode's panel: a 600 x 200 scroll view with `levels` buttons of 200 units in a row
    // (a column when `vertical`).
    Level MakeMode(LevelType type, int levels, bool vertical = false) {
        Level l;
        l.Type = type;
        // The highest level index, not the number of levels. The bar shows stored progress divided
        // by this: with 5 levels it is 4, so a stored 2 fills half.
        l.MaxLevel = levels - 1;
        tf::GameObject* panel = Child(canvas, LevelTypeName(type) + "Panel");
        // Built hidden, so a panel seen active later was opened by the screen itself.
        panel->SetActive(false);
        Rect(panel, {0, 0})->StretchToParent();
        l.LevelSelectionObject = panel;
        tf::GameObject* bar = Child(canvas, "Progress");
        l.ImageProgressBar = bar->AddComponent<tf::Image>();
        tf::GameObject* view = Child(panel, "View");
        Rect(view, vertical ? tf::Vector2(200, 600) : tf::Vector2(600, 200));
        auto* scroll = view->AddComponent<tf::ScrollRect>();
        scroll->horizontal = !vertical;
        scroll->vertical = vertical;
        tf::GameObject* viewport = Child(view, "Viewport");
        auto* vp = Rect(viewport, {0, 0});
        vp->StretchToParent();
        viewport->AddComponent<tf::Mask>();
        tf::GameObject* content = Child(viewport, "Content");
        // One 200-unit slot per level. Five levels give 1000 units in a 600-unit view and so 400
        // units of travel; three levels fit exactly and leave nothing to scroll.
        auto* c = Rect(content, vertical ? tf::Vector2(200, 200.0f * levels)
                                         : tf::Vector2(200.0f * levels, 200));
        // Anchors and pivot sit on the starting edge, left for a row and top for a column, so the
        // button positions below count from the first level.
        c->anchorMin = c->anchorMax = c->pivot =
            vertical ? tf::Vector2(0.5f, 1) : tf::Vector2(0, 0.5f);
        scroll->content = c;
        scroll->viewport = vp;
        view->AddComponent<CenterScrollItems>();
        for (int i = 0; i < levels; ++i) {
            tf::GameObject* b = Child(content, "Level" + std::to_string(i));
            auto* r = Rect(b, {180, 180});
            r->anchorMin = r->anchorMax = vertical ? tf::Vector2(0.5f, 1) : tf::Vector2(0, 0.5f);
            // Each button sits in the middle of its slot: level 2 of a row is at x = 500. A column
            // runs downwards, so level 3 is at y = -700.
            r->anchoredPosition =
                vertical ? tf::Vector2(0, -100 - 200.0f * i) : tf::Vector2(100 + 200.0f * i, 0);
            b->AddComponent<tf::Image>();
            b->AddComponent<tf::Button>();
            auto* lb = b->AddComponent<LevelButton>();
            lb->LevelNo = i;
            lb->LevelText = AddText(b, "Text");
            lb->Stars = Child(b, "Stars");
            lb->SelectEffect = Child(b, "SelectEffect");
            lb->LockIcon = Child(b, "Lock");
            // Entries are added in level order, which lets Button use the level number as an index
            // into LevelInfo.
            GunRequirements g;
            g.LevelBtn = lb;
            l.LevelInfo.push_back(g);
        }
        return l;
    }

    // The screen with Career (5 levels), Transport (3) and Survival (none beyond the first).
    void Open(bool verticalCareer = false) {
        tf::GameObject* g = tf::GameObject::Create("LevelSelection");
        // Kept inactive while the fields are filled in, so that the component starts with complete
        // data once the object is switched on at the end.
        g->SetActive(false);
        sel = g->AddComponent<MyLevelSelection>();
        sel->GameLevels = {MakeMode(LevelType::Career, 5, verticalCareer),
                           MakeMode(LevelType::Transport, 3), MakeMode(LevelType::Survival, 1)};
        // Survival keeps its panel and bar but has no level entries, so Button must not be called
        // for mode 2.
        sel->GameLevels[2].LevelInfo.clear();
        sel->CurrentScore = AddText(g, "Score");
        sel->InsPnl = Child(g, "InsPnl");
        sel->SceneToload = "Loading";
        g->SetActive(true);
        Step();
    }
    // The mode is the position in GameLevels, the same number selectMissionType takes: 0 Career, 1
    // Transport, 2 Survival. Neither index is checked.
    LevelButton* Button(int mode, int level) {
        return sel->GameLevels[size_t(mode)].LevelInfo[size_t(level)].LevelBtn.get();
    }
    static float Scale(LevelButton* b) { return b->transform()->localScale().x; }
    static bool Selected(LevelButton* b) { return b->SelectEffect->activeSelf(); }
    CenterScrollItems* Snap(int mode) {
        return sel->GameLevels[size_t(mode)]
            .LevelSelectionObject->GetComponentInChildren<CenterScrollItems>();
    }
    tf::ScrollRect* Scroll(int mode) {
        return sel->GameLevels[size_t(mode)]
            .LevelSelectionObject->GetComponentInChildren<tf::ScrollRect>();
    }
    // Steps until the snap is finished. The limit of 2000 frames keeps a glide that never ends
    // from hanging the run, so a test that depends on the end checks ChangePosition afterwards.
    void SettleSnap(int mode) {
        for (int i = 0; i < 2000 && Snap(mode)->ChangePosition; ++i) Step();
    }
};

TEST_F(LevelSelection, AFreshInstallShowsEmptyBarsAndOnlyTheFirstLevelUnlockedAndSelected) {
    tf::PlayerPrefs::SetInt("Score", 1234);
    Open();
    EXPECT_EQ(Text(sel->CurrentScore), "1234");
    // Survival is the edge case here: its MaxLevel is 0, and a plain 0 / 0 would give NaN instead
    // of an empty bar.
    for (const Level& l : sel->GameLevels) {
        EXPECT_EQ(l.ImageProgressBar->fillAmount, 0) << LevelTypeName(l.Type);
        EXPECT_FALSE(std::isnan(l.ImageProgressBar->fillAmount));
    }
    for (int mode : {0, 1}) {
        sel->selectMissionType(mode);
        EXPECT_TRUE(sel->GameLevels[size_t(mode)].LevelSelectionObject->activeSelf());
        EXPECT_EQ(sel->C_LevelValue(), 0);
        const auto& info = sel->GameLevels[size_t(mode)].LevelInfo;
        for (size_t i = 0; i < info.size(); ++i) {
            LevelButton* b = info[i].LevelBtn.get();
            // Labels count from 1 while levels count from 0, so level 0 reads "1".
            EXPECT_EQ(Text(b->LevelText), std::to_string(i + 1));
            EXPECT_EQ(b->GetComponent<tf::Button>()->interactable, i == 0) << i;
            EXPECT_EQ(b->LockIcon->activeSelf(), i != 0) << i;
            EXPECT_FALSE(b->Stars->activeSelf()) << "locked, or selected";
            EXPECT_EQ(Selected(b), i == 0) << i;
            EXPECT_FLOAT_EQ(Scale(b), i == 0 ? 1.2f : 1.0f) << i;
        }
    }
    EXPECT_FALSE(sel->GameLevels[0].LevelSelectionObject->activeSelf())
        << "opening a mode hides the previous one";
}

TEST_F(LevelSelection, ProgressBarsShowTheStoredProgressAndTooHighProgressIsCapped) {
    // Career has MaxLevel 4, so 2 gives a bar of 0.5. Transport has MaxLevel 2, so 9 is out of
    // range and has to come down to 2.
    tf::PlayerPrefs::SetInt("Career", 2);
    tf::PlayerPrefs::SetInt("Transport", 9);
    Open();
    EXPECT_FLOAT_EQ(sel->GameLevels[0].ImageProgressBar->fillAmount, 0.5f);
    sel->selectMissionType(1);
    // The cap is written back to the preferences as well as used for the selection, which starts
    // on the highest unlocked level.
    EXPECT_EQ(Pref("Transport"), 2);
    EXPECT_EQ(sel->C_LevelValue(), 2);
    EXPECT_TRUE(Button(1, 2)->GetComponent<tf::Button>()->interactable);
    EXPECT_TRUE(Button(1, 1)->Stars->activeSelf()) << "unlocked, not selected: its stars";
}

TEST_F(LevelSelection, SurvivalStoresItsChoiceAndLaunchesAtOnce) {
    Open();
    sel->selectMissionType(1);
    // No StartLevel call follows: choosing Survival alone stores level 0 with type 2 and requests
    // the loading scene, which becomes active in the next frame.
    sel->selectMissionType(2);
    EXPECT_FALSE(sel->GameLevels[1].LevelSelectionObject->activeSelf());
    EXPECT_EQ(Pref("CurrentLevel"), 0);
    EXPECT_EQ(Pref("LevelType"), 2);
    Step();
    EXPECT_EQ(tf::SceneManager::GetActiveScene().name, "Loading");
}

TEST_F(LevelSelection, NextAndPreviousStayWithinTheUnlockedLevels) {
    // Levels 0 to 2 are unlocked and the screen opens on 2, so the first NextLevel already meets
    // the upper limit although the mode has five levels.
    tf::PlayerPrefs::SetInt("Career", 2);
    Open();
    sel->selectMissionType(0);
    sel->NextLevel();
    EXPECT_EQ(sel->C_LevelValue(), 2) << "not beyond the highest unlocked level";
    sel->PreviousLevel();
    EXPECT_EQ(sel->C_LevelValue(), 1);
    EXPECT_FLOAT_EQ(Scale(Button(0, 2)), 1);
    EXPECT_FALSE(Selected(Button(0, 2)));
    EXPECT_FLOAT_EQ(Scale(Button(0, 1)), 1.2f);
    // The first call goes from 1 to 0, the second has to stay there.
    sel->PreviousLevel();
    sel->PreviousLevel();
    EXPECT_EQ(sel->C_LevelValue(), 0);
    sel->StartLevel();
    EXPECT_EQ(Pref("CurrentLevel"), 0);
    EXPECT_EQ(Pref("LevelType"), 0);
    Step();
    EXPECT_EQ(tf::SceneManager::GetActiveScene().name, "Loading");
}

TEST_F(LevelSelection, ReselectingTheSelectedLevelReplaysTheInformationDelay) {
    tf::PlayerPrefs::SetInt("Career", 1);
    Open();
    sel->selectMissionType(0);
    // Long enough for the information panel to appear once, so that the press below can be seen to
    // hide it again.
    Run(0.5f);
    ASSERT_TRUE(sel->InsPnl->activeSelf());
    EXPECT_TRUE(Button(0, 1)->GetComponent<tf::Button>()->Press());
    EXPECT_TRUE(log.Has("LevelClick"));
    EXPECT_FALSE(sel->InsPnl->activeSelf());
    EXPECT_FLOAT_EQ(Scale(Button(0, 1)), 1.2f) << "not shrunk";
    // The two runs bracket the delay: the panel is still hidden 0.1 s after the press and back by
    // 0.24 s.
    Run(0.1f);
    EXPECT_FALSE(sel->InsPnl->activeSelf());
    Run(0.14f);
    EXPECT_TRUE(sel->InsPnl->activeSelf());
    EXPECT_TRUE(Selected(Button(0, 1)));
    EXPECT_FALSE(Button(0, 3)->GetComponent<tf::Button>()->Press()) << "locked";
}

TEST_F(LevelSelection, TheSelectedButtonGlidesToTheCentreAndSnapsExactly) {
    // Unlocks all five levels, so the screen opens on level 4 and has a glide of its own to finish
    // before the one under test begins.
    tf::PlayerPrefs::SetInt("Career", 4);
    Open();
    sel->selectMissionType(0);
    SettleSnap(0);
    sel->SetLevel(2);
    ASSERT_TRUE(Snap(0)->ChangePosition);
    // Drops the entries of the opening glide, so the single "Changed" counted below belongs to the
    // move to level 2.
    log.Clear();
    Step();
    EXPECT_TRUE(Snap(0)->ChangePosition) << "glides, does not jump";
    SettleSnap(0);
    EXPECT_FALSE(Snap(0)->ChangePosition);
    EXPECT_EQ(log.Count("Changed"), 1);
    // Level 2 is centred at 500 and half the view is 300, so the content moves 200 of its 400
    // units of travel: 0.5.
    EXPECT_NEAR(Scroll(0)->normalizedPosition().x, 0.5f, 1e-4f);
    // Both centres are taken in canvas space, which makes the button and the mask comparable
    // although they have different parents.
    const tf::Vector2 item = Button(0, 2)->GetComponent<tf::RectTransform>()->canvasRect().center();
    const tf::Vector2 mask = Snap(0)->maskTransform->canvasRect().center();
    EXPECT_NEAR(item.x, mask.x, 0.5f);
}

TEST_F(LevelSelection, AViewThatScrollsOnlyVerticallySnapsOnTheFirstFrame) {
    tf::PlayerPrefs::SetInt("Career", 4);
    Open(true);
    sel->selectMissionType(0);
    SettleSnap(0);
    log.Clear();
    sel->SetLevel(3);
    // The column is exactly as wide as its view, so there is no horizontal travel and dividing by
    // it would give NaN. The target is read before the step, while the move is still pending.
    const tf::Vector2 target = Snap(0)->newNormalizedPosition;
    EXPECT_FALSE(std::isnan(target.x) || std::isnan(target.y));
    Step();
    EXPECT_FALSE(Snap(0)->ChangePosition);
    EXPECT_TRUE(log.Has("Changed"));
    EXPECT_EQ(Scroll(0)->normalizedPosition(), target);
}

TEST_F(LevelSelection, ComingBackFromASurvivalGameOpensTheCareerPanel) {
    // Pairs the stored game type with the panel expected to open. Type 2 leads to Career's panel
    // 0, since selecting Survival would launch another game at once; type 1 returns to its own
    // panel.
    struct Case {
        int gameType, panel;
    };
    for (const Case& c : {Case{2, 0}, Case{1, 1}}) {
        // Each pass starts in a newly entered scene, so the canvas of the pass before cannot be
        // used as a parent and is made again.
        EnterScene("LevelSelection");
        canvas = tf::GameObject::Create("Canvas");
        canvas->AddComponent<tf::Canvas>();
        canvas->AddComponent<tf::RectTransform>();
        tf::PlayerPrefs::SetInt("FromGame", 1);
        tf::PlayerPrefs::SetInt("GameType", c.gameType);
        Open();
        EXPECT_TRUE(log.Has(std::to_string(c.gameType)));
        // The flag is used up by opening the screen, so a later visit is not taken for a return
        // from a game.
        EXPECT_EQ(Pref("FromGame"), 0);
        EXPECT_EQ(sel->Lvl_TypeValue(), c.panel);
        EXPECT_TRUE(sel->GameLevels[size_t(c.panel)].LevelSelectionObject->activeSelf());
    }
}

TEST_F(LevelSelection, HomeSetsTimeRunningAndLoadsTheMainMenu) {
    Open();
    // Any value other than 1 shows that the reset really happens. It is checked before the step
    // because GoToMainMenu resets the scale itself, ahead of the scene change.
    tf::Time::SetTimeScale(0.00099f);
    sel->GoToMainMenu();
    EXPECT_EQ(tf::Time::timeScale(), 1);
    Step();
    EXPECT_EQ(tf::SceneManager::GetActiveScene().name, "MainMenu");
}

}  // namespace
}  // namespace game::test
