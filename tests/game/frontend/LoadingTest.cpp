/*
 * Checks how the loading screen fills its bar, holds back the scene loaded in the background and
 * picks a tip, and how the overlay panel removes itself. MakeLoading builds the screen and the
 * first Step starts the load. The bar decides when the scene may switch, so tests wait for the
 * background work explicitly to keep its speed out of the result. Objects that a switch or a timer
 * may destroy are held in a tf::Ref, which then tests false.
 */
#include "engine/core/Time.h"
#include "game/frontend/Loading.h"
#include "game/frontend/loadingPanel.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

class LoadingScreen : public GameFixture {
protected:
    Loading* MakeLoading(float fillSpeed, int tips = 3) {
        EnterScene("Loading");
        tf::GameObject* g = tf::GameObject::Create("Loading");
        g->SetActive(false);
        auto* l = g->AddComponent<Loading>();
        l->fillSpeed = fillSpeed;
        l->imgLoadingFill = tf::GameObject::Create("Fill")->AddComponent<tf::Image>();
        for (int i = 0; i < tips; ++i) {
            tf::Text* t = AddText(g, "Tip");
            t->gameObject()->SetActive(false);
            l->Tips.push_back(t);
        }
        g->SetActive(true);
        return l;
    }
    static std::string Active() { return tf::SceneManager::GetActiveScene().name; }
};

TEST_F(LoadingScreen, TheBarReleasesTheLoadAfterItsTimerWhateverTheLoadsSpeed) {
    struct Case {
        // The load is released when the bar reaches 0.9, so the time is 0.9 / fillSpeed: 9 s at
        // 0.1 and 0.9 s at 1.
        float fillSpeed, releaseAt;
    };
    for (const Case& c : {Case{0.1f, 9.0f}, Case{1.0f, 0.9f}}) {
        tf::Ref<Loading> l(MakeLoading(c.fillSpeed));
        Step();
        ASSERT_TRUE(l->async) << "the load starts at the end of the first frame";
        l->async->WaitForBackgroundWork();  // the load itself is ready long before the bar
        // Counts the frame already stepped above. The 20 s limit ends the loop if the scene never
        // switches.
        float t = 0.02f;
        while (Active() == "Loading" && t < 20) {
            ASSERT_TRUE(l);
            EXPECT_LT(l->fill(), 0.9f) << "held while the bar fills";
            EXPECT_FALSE(l->async->allowSceneActivation);
            Step();
            t += 0.02f;
        }
        EXPECT_NEAR(t, c.releaseAt, 0.03f) << c.fillSpeed;
        EXPECT_EQ(Active(), "MainScene");
        EXPECT_FALSE(l) << "the loading scene is gone";
    }
}

TEST_F(LoadingScreen, APausedGameIsSetRunningSoTheBarFillsAtNormalSpeed) {
    tf::Time::SetTimeScale(0.00099f);
    tf::Ref<Loading> l(MakeLoading(0.1f));
    Step();
    EXPECT_EQ(tf::Time::timeScale(), 1);
    // Together with the first step this makes 50 frames of 0.02 s, one second, in which a speed of
    // 0.1 fills 0.1.
    Step(49);
    EXPECT_NEAR(l->fill(), 0.1f, 0.003f);
}

TEST_F(LoadingScreen, ABarFullWithinTheFirstFrameReleasesTheLoadAsSoonAsItBegins) {
    // One frame adds 100 * 0.02 = 2, well past the release point of 0.9.
    tf::Ref<Loading> l(MakeLoading(100));
    Step();
    // Released at once: a background load quick enough may even have switched scenes already.
    if (l) {
        ASSERT_TRUE(l->async);
        EXPECT_TRUE(l->async->allowSceneActivation);
        l->async->WaitForBackgroundWork();
        Step();
    }
    EXPECT_EQ(Active(), "MainScene");
}

TEST_F(LoadingScreen, ExactlyOneTipIsShownAndNoTipsIsFine) {
    Loading* l = MakeLoading(0.1f, 4);
    Step();
    int shown = 0;
    for (auto& t : l->Tips) shown += t->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(l->Tips[size_t(l->x)]->gameObject()->activeSelf());
    // This enters the loading scene again, so l is not used from here on. With no tips there is
    // nothing to index, and x stays 0.
    Loading* none = MakeLoading(0.1f, 0);
    Step();
    EXPECT_EQ(none->x, 0);
}

TEST_F(LoadingScreen, TheOverlayRestoresTimeAndRemovesItselfAfterSevenSeconds) {
    EnterScene("MainScene");
    tf::Time::SetTimeScale(0.5f);
    tf::GameObject* g = tf::GameObject::Create("loadingPanel");
    g->AddComponent<loadingPanel>();
    tf::Ref<tf::GameObject> panel(g);
    Step();
    EXPECT_EQ(tf::Time::timeScale(), 1);
    // With the first step this is about 6.92 s, just short of seven; the next run goes past it to
    // about 7.12 s.
    Run(6.9f);
    EXPECT_TRUE(panel);
    Run(0.2f);
    EXPECT_FALSE(panel);
}

}  // namespace
}  // namespace game::test
