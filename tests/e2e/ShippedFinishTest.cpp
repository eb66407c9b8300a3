// The finish of the shipped screens: every touch button of the HUD shows an icon (a picture that
// exists in the content), the stick and the stars are pictures, a hit flashes the screen red and
// the flash fades, a blast near the player shakes the view, the loading screen shows its artwork
// and the success panel lights the stars the level earned.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/OnScreenControls.h"
#include "engine/kits/CameraShaker.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/combat/HealthController.h"
#include "game/frontend/HitFlash.h"
#include "game/frontend/ResultStars.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

// Every object below `root`, active or not.
std::vector<tf::GameObject*> Below(tf::GameObject* root) {
    std::vector<tf::GameObject*> out;
    std::vector<tf::Transform*> todo{root->transform()};
    while (!todo.empty()) {
        tf::Transform* t = todo.back();
        todo.pop_back();
        out.push_back(t->gameObject());
        for (int i = 0; i < t->childCount(); ++i) todo.push_back(t->GetChild(i));
    }
    return out;
}

std::string PathOf(const tf::GameObject* g) {
    std::string p = g->name;
    for (const tf::Transform* t = g->transform()->parent(); t; t = t->parent())
        p = t->gameObject()->name + "/" + p;
    return p;
}

// A content picture by its texture name: a PNG file that is there.
bool PictureExists(const std::string& name) {
    std::ifstream f(std::string(TRIFORM_CONTENT_DIR) + "/textures/" + name + ".png",
                    std::ios::binary);
    char sig[8] = {};
    return f.read(sig, 8) && std::string(sig + 1, 3) == "PNG";
}

tf::Rect RectOf(const tf::GameObject* g) {
    return g->GetComponent<tf::RectTransform>()->screenRect();
}

class ShippedFinish : public ShippedGame {};

TEST_F(ShippedFinish, EveryHudButtonShowsAnIconPictureInsteadOfAWord) {
    ASSERT_NO_FATAL_FAILURE(PlayCareerOne());
    tf::GameObject* hud = Get("CanvasHUD");
    ASSERT_NE(hud, nullptr);
    int buttons = 0;
    for (tf::GameObject* g : Below(hud)) {
        const bool touch = g->GetComponent<tf::VirtualButton>() || g->GetComponent<tf::Button>();
        // The tutorial's own Next and Skip are sentences, not controls.
        if (!touch || PathOf(g).find("TutorialPanel") != std::string::npos) continue;
        ++buttons;
        SCOPED_TRACE(PathOf(g));
        tf::Transform* icon = g->transform()->Find("Icon");
        ASSERT_NE(icon, nullptr) << "no icon";
        const auto* img = icon->gameObject()->GetComponent<tf::Image>();
        ASSERT_NE(img, nullptr);
        EXPECT_TRUE(PictureExists(img->spriteAsset.name())) << img->spriteAsset.name();
        EXPECT_FALSE(img->raycastTarget) << "the icon must leave the touch to its button";
        for (tf::GameObject* k : Below(g)) {
            if (auto* t = k->GetComponent<tf::Text>()) {
                EXPECT_EQ(t->text, "") << PathOf(k);
            }
        }
        if (icon->gameObject()->activeInHierarchy()) {
            EXPECT_NE(img->sprite, nullptr) << "not loaded";
            const tf::Rect in = RectOf(icon->gameObject()), out = RectOf(g);
            EXPECT_TRUE(in.x >= out.x && in.xMax() <= out.xMax() && in.y >= out.y &&
                        in.yMax() <= out.yMax())
                << "the icon spills over its button";
        }
    }
    // Pause, three form switches, and each form's controls.
    EXPECT_GE(buttons, 4 + 6 + 5 + 6);

    // The stick is round and the stars are stars.
    for (const char* path :
         {"CanvasHUD/MainControls/Joystick", "CanvasHUD/MainControls/Joystick/Knob",
          "CanvasHUD/Stars/Star0", "CanvasHUD/Stars/Star2"}) {
        const auto* img = Get(path)->GetComponent<tf::Image>();
        EXPECT_TRUE(PictureExists(img->spriteAsset.name())) << path;
    }
    EXPECT_EQ(Get("CanvasHUD/Stars/Star1")->GetComponent<tf::Image>()->spriteAsset.name(), "Star");
}

TEST_F(ShippedFinish, AHitFlashesTheScreenRedAndTheFlashFades) {
    ASSERT_NO_FATAL_FAILURE(PlayCareerOne());
    tf::GameObject* flashObject = Get("CanvasHUD/HitFlash");
    ASSERT_NE(flashObject, nullptr);
    auto* flash = flashObject->GetComponent<game::HitFlash>();
    auto* img = flashObject->GetComponent<tf::Image>();
    ASSERT_TRUE(flash && img);
    EXPECT_FALSE(img->raycastTarget);
    EXPECT_EQ(flash->alpha(), 0);
    EXPECT_FALSE(img->enabled()) << "nothing drawn before a hit";
    // Covers the screen, under every control.
    const tf::Rect r = RectOf(flashObject);
    EXPECT_EQ(r.width, 1920);
    EXPECT_EQ(r.height, 1080);
    EXPECT_EQ(flashObject->transform()->GetSiblingIndex(), 0);

    Robot()->GetComponent<game::HealthController>()->ApplyDamage(10);
    EXPECT_NEAR(flash->alpha(), flash->peakAlpha, 1e-4);
    EXPECT_TRUE(img->enabled());
    EXPECT_GT(img->color.r, 0.9f);
    EXPECT_LT(img->color.g, 0.2f);
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        Run(0.15f);
        seen.push_back(flash->alpha());
    }
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i], seen[i - 1]) << "fades without coming back";
    EXPECT_GT(seen.front(), 0.f);
    EXPECT_EQ(seen.back(), 0.f) << "gone well within a second";
    EXPECT_FALSE(img->enabled());

    // The other forms' hits flash it too.
    Tap("CanvasHUD/MainControls/TransformButtons/ToAnimal");
    ASSERT_TRUE(RunUntil([&] { return GM()->C_Player == 2; }, 6));
    Run(0.5f);
    GM()->Players[2].player->GetComponent<game::HealthController>()->ApplyDamage(10);
    EXPECT_NEAR(flash->alpha(), flash->peakAlpha, 1e-4) << "raised again at full strength";
}

TEST_F(ShippedFinish, AMissileBlastNearThePlayerShakesTheView) {
    ASSERT_NO_FATAL_FAILURE(PlayCareerOne());
    std::vector<game::AIController*> enemies = CareerOneEnemies();
    ASSERT_FALSE(enemies.empty());
    FaceRobotTowards(enemies.front()->transform()->position());
    EXPECT_EQ(tf::CameraShaker::running(), nullptr);
    Tap(std::string(kRobotControls) + "/Missile");
    float jolt = 0;
    for (int i = 0; i < 240; ++i) {
        Step();
        if (tf::CameraShaker* s = tf::CameraShaker::running())
            jolt = std::max(jolt, glm::length(s->appliedPosition()));
    }
    EXPECT_GT(jolt, 0.02f) << "no shake";
    EXPECT_EQ(tf::CameraShaker::running(), nullptr) << "the shake is short";
}

TEST_F(ShippedFinish, TheLoadingScreenShowsItsArtworkAndTheSuccessPanelItsEarnedStars) {
    tf::PlayerPrefs::SetInt("Tutorial", 1);
    Boot("Loading");
    Step();
    const auto* art = Get("Canvas/Backdrop")->GetComponent<tf::Image>();
    EXPECT_EQ(art->spriteAsset.name(), "LoadingArt");
    ASSERT_NE(art->sprite, nullptr);
    EXPECT_GE(art->sprite->width(), 1024);
    EXPECT_EQ(RectOf(art->gameObject()).width, 1920);
    for (const char* over : {"Canvas/Title", "Canvas/Loading", "Canvas/BarBack"})
        EXPECT_TRUE(Shown(over)) << over;
    ASSERT_TRUE(RunUntil([&] { return Scene() == "MainScene" && GM(); }, 10));
    Run(0.5f);
    Tap(Hub("GameplayRoot/InstructionPanel/Ok"));

    // Two HUD stars earned, then the level won: two of the panel's three are lit.
    GM()->GiveReward(3600);
    ASSERT_TRUE(RunUntil([&] { return Shown(Hub("GameplayRoot/SuccessPanel")); }, 6));
    auto* stars = Get(Hub("GameplayRoot/SuccessPanel/Stars"))->GetComponent<game::ResultStars>();
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->litCount(), 2);
    ASSERT_EQ(stars->stars.size(), 3u);
    EXPECT_EQ(stars->stars[1]->color, stars->lit);
    EXPECT_EQ(stars->stars[2]->color, stars->unlit);
    EXPECT_EQ(stars->stars[0]->spriteAsset.name(), "Star");
}

}  // namespace
}  // namespace triform::e2e
