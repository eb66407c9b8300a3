// Plays the game's screens offscreen and writes a screenshot of each: main menu (first launch,
// consent, settings), the character screen (a look for sale, the confirmation and the coins
// video offer), level selection, loading, the first level's tutorial, the gameplay HUD (and its
// flash when the hero is hit), the success panel and the next
// level's opening cut scene. For looking at
// the game on a machine without a display:
//
//   build/release/tools/tour/screenshot_tour OUT_DIR [--content DIR] [--settings FILE]
//
// With the local ad server running (tools/adserver) and the settings pointing at it, the main
// menu also shows the cross-promotion pop-up, as a panel with a banner would.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/GameSetup.h"
#include "app/Services.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "game/ads/Promo_Image.h"
#include "game/combat/HealthController.h"
#include "game/level/GameManager.h"
#include "tools/tour/Tour.h"

namespace {

using tf::tools::Tour;
constexpr float kStep = Tour::kStep;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot_tour OUT_DIR [--content DIR] [--settings FILE]\n");
        return 2;
    }
    tf::app::Options o;
    const std::string outDir = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--content") {
            o.contentDir = argv[i + 1];
        } else if (flag == "--settings") {
            o.settingsFile = argv[i + 1];
        } else {
            std::fprintf(stderr, "tour: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    std::filesystem::create_directories(outDir);
    const std::string data = outDir + "/data";
    std::filesystem::remove_all(data);
    o.dataDir = data;
    std::string error;
    if (!tf::app::StartProcessServices(o, &error)) {
        std::fprintf(stderr, "tour: %s\n", error.c_str());
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    tf::WindowOptions wo;
    wo.hidden = true;
    wo.vsync = false;
    auto window = tf::Window::Create(wo, &error);
    if (!window) {
        std::fprintf(stderr, "tour: no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    auto backend = tf::GlRenderBackend::Create(window->isGles(), &error);
    if (!backend) {
        std::fprintf(stderr, "tour: %s\n", error.c_str());
        return 1;
    }
    int w = 0, h = 0;
    window->GetDrawableSize(w, h);
    tf::Screen::SetSize(w, h);
    int failures = 0;
    {
        tf::World world;
        tf::app::WorldOutputs out;
        out.renderer = std::move(backend);  // fixed steps, lockstep, null audio: repeatable
        tf::RenderSystem& render = tf::app::AssembleGameWorld(world, o, std::move(out)).render;
        if (!tf::app::LoadFirstScene(world, o, &error)) {
            std::fprintf(stderr, "tour: %s\n", error.c_str());
            return 1;
        }
        Tour t{world, render, *window, outDir, "tour"};
        const std::string menu = "UIManager/HubCanvas/MainMenuRoot/";
        t.Run(1);
        t.Shot("1-main-menu-first-launch");
        t.Tap(menu + "LanguagePnl/Dialog/English");
        t.Shot("1-main-menu-consent");
        t.Tap(menu + "PrivacyPanel/Dialog/Agree");
        t.Tap(menu + "Settings");
        t.Shot("2-settings");
        t.Tap(menu + "SettingsPanel/Dialog/Back");
        t.Run(1);
        t.Shot("2-main-menu");
        // Configured from a reachable ad server, the pop-up shows once its pictures are in.
        auto promo = [] { return game::Promo_Image::ins.get(); };
        if (t.RunUntil([&] { return promo() && promo()->store_Ids && !promo()->isDownloading(); },
                       5)) {
            promo()->showPopUp();
            t.Run(0.5f);
            t.Shot("2-main-menu-promotion");
            t.Tap("UIManager/HubCanvas/PromoPopUp/PromoPicture/Close");
        }
        const std::string shop = "UIManager/HubCanvas/CharacterRoot/";
        t.Tap(menu + "Buttons/Character");
        t.Run(1);
        t.Shot("2-character");
        t.Tap(shop + "Next");
        t.Run(1);
        t.Shot("2-character-look-for-sale");
        t.Tap(shop + "Buy");
        t.Shot("2-character-confirm");
        t.Tap(shop + "BuyPnl/Dialog/Yes");
        t.Shot("2-character-video-offer");
        t.Tap(shop + "WatchVideoPanel/Dialog/No");
        t.Tap(shop + "Home");
        t.Run(1);
        // A first run: the first level opens with the tutorial.
        t.Tap(menu + "Buttons/Play");
        t.Tap("Canvas/Career");
        t.Run(0.5f);
        t.Shot("3-level-selection");
        t.Tap("Canvas/InsPnl/Play");
        t.Run(3);
        t.Shot("4-loading");
        t.RunUntil([&] { return t.Scene() == "MainScene"; }, 10);
        t.Run(1);
        const std::string tutorial = "CanvasHUD/TutorialPanel/";
        for (int step = 1; step <= 5; ++step) {
            t.Shot("5-tutorial-" + std::to_string(step));
            t.Tap(tutorial + "Next");
            t.Run(0.5f);
        }
        // The tutorial done, the game is back at the main menu; the next play opens the level.
        t.RunUntil([&] { return t.Scene() == "MainMenu"; }, 2);
        t.Run(1);
        t.Tap(menu + "Buttons/Play");
        t.Tap("Canvas/Career");
        t.Run(0.5f);
        t.Tap("Canvas/InsPnl/Play");
        t.RunUntil([&] { return t.Scene() == "MainScene"; }, 10);
        t.Run(3);
        t.Shot("5-instruction");
        t.Tap("UIManager/HubCanvas/GameplayRoot/InstructionPanel/Ok");
        t.Run(1);
        t.Shot("6-hud");
        if (game::GameManager* gm = game::GameManager::ins.get())
            if (tf::GameObject* robot = gm->Players.empty() ? nullptr : gm->Players[0].player.get())
                if (auto* health = robot->GetComponent<game::HealthController>())
                    health->ApplyDamage(5);
        t.Run(4 * kStep);
        t.Shot("6-hud-hit");
        t.Run(1);
        if (game::GameManager* gm = game::GameManager::ins.get()) gm->GiveReward(1600);
        t.Run(5);
        t.Shot("7-success");
        t.Tap("UIManager/HubCanvas/GameplayRoot/SuccessPanel/Next");
        t.RunUntil([&] { return t.Scene() == "MainScene"; }, 15);
        t.Run(3);
        t.Shot("8-cut-scene");
        t.RunUntil([] { return game::GameManager::ins && !game::GameManager::ins->timeStop; }, 20);
        t.Run(1);
        t.Shot("9-after-cut-scene");
        failures = t.failures;
    }
    tf::app::StopProcessServices();
    return failures == 0 ? 0 : 1;
}
