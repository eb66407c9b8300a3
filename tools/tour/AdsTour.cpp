// Screenshots of the sandbox ad SDK's test ads on the shipped screens: the mediation configured
// as a downloaded configuration would configure it, then the main menu's interstitial, the
// failure panel's rewarded video counting down, and the success panel's banner. For looking at
// the ads on a machine without a display:
//
//   build/release/tools/tour/ads_tour OUT_DIR [--content DIR]
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/GameSetup.h"
#include "app/Services.h"
#include "engine/core/World.h"
#include "engine/kits/AdSandbox.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "game/ads/AdsSequence.h"
#include "game/level/GameManager.h"
#include "tools/tour/Tour.h"

namespace {

using tf::tools::Tour;
constexpr float kStep = Tour::kStep;

// Closes the full-screen test ad on screen, as a player taps its close button.
void CloseAd(Tour& t) {
    // Picks the first showing ad that is not a banner and finds its button by path, the view's
    // name plus "/Close". It returns straight after the tap, so one call closes at most one ad and
    // the loop never resumes over a list that the stepped second may have changed.
    if (tf::AdSandbox* s = tf::AdSandbox::Find(t.world))
        for (auto& ad : s->onScreen())
            if (ad->IsShowing() && ad->kind != tf::AdKind::Banner) {
                t.Tap(ad->view()->name + "/Close");
                t.Run(1);
                return;
            }
    // Also reached when the world has no sandbox. The failure is only counted, so the tour goes on
    // and exits with 1 at its end.
    t.Fail("no test ad on screen");
}

void Configure() {
    game::AdsSequence* ads = game::AdsSequence::instance.get();
    if (!ads) return;
    // Slot 3 is left out here because the next call gives it the rewarded video.
    for (int slot : {0, 1, 2, 4}) ads->InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL"}, slot);
    ads->InspectorRewardAdsInit({"ADMOBREWARDEDVIDEO"}, 3);
    // The highest index written below is 5, so kAdIdentifierCount must be at least 6.
    game::AdIdentifierList id(game::kAdIdentifierCount);
    id[0] = "tour-interstitial";
    id[1] = "tour-rewarded";
    id[2] = "tour-banner";
    id[5] = "tour-game";
    ads->AdsIdsInit(id);
    game::AdsSequence::Internet_Available = true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ads_tour OUT_DIR [--content DIR]\n");
        return 2;
    }
    tf::app::Options o;
    const std::string outDir = argv[1];
    if (argc >= 4 && std::string(argv[2]) == "--content") o.contentDir = argv[3];
    std::filesystem::create_directories(outDir);
    const std::string data = outDir + "/data";
    // Clears what an earlier run left before the services get this folder; pictures in outDir
    // itself stay.
    std::filesystem::remove_all(data);
    o.dataDir = data;
    std::string error;
    if (!tf::app::StartProcessServices(o, &error)) {
        std::fprintf(stderr, "ads tour: %s\n", error.c_str());
        return 1;
    }
    // The final 0 keeps a driver already set in the environment. This must precede window
    // creation, when SDL picks its video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    tf::WindowOptions wo;
    wo.hidden = true;
    wo.vsync = false;
    auto window = tf::Window::Create(wo, &error);
    // A failed window leaves backend null too, so the one check below covers both, with error
    // holding the message.
    auto backend = window ? tf::GlRenderBackend::Create(window->isGles(), &error) : nullptr;
    if (!backend) {
        std::fprintf(stderr, "ads tour: no OpenGL: %s\n", error.c_str());
        return 1;
    }
    int w = 0, h = 0;
    window->GetDrawableSize(w, h);
    tf::Screen::SetSize(w, h);
    // Set before the first scene loads, so the tour does not have to tap through the language,
    // consent and tutorial steps of a first launch.
    tf::PlayerPrefs::SetInt("Lang", 1);
    tf::PlayerPrefs::SetInt("Policy", 2);
    tf::PlayerPrefs::SetInt("Tutorial", 1);
    int failures = 0;
    {
        // This scope destroys the world, which was handed the renderer, before the process
        // services stop and while the window still exists.
        tf::World world;
        tf::app::WorldOutputs out;
        out.renderer = std::move(backend);
        tf::RenderSystem& render = tf::app::AssembleGameWorld(world, o, std::move(out)).render;
        if (!tf::app::LoadFirstScene(world, o, &error)) {
            std::fprintf(stderr, "ads tour: %s\n", error.c_str());
            return 1;
        }
        Tour t{world, render, *window, outDir, "ads tour"};
        // Configure does nothing while AdsSequence::instance is null, so the scene runs first.
        t.Run(0.5f);
        Configure();
        t.Run(1);
        t.Tap("UIManager/HubCanvas/MainMenuRoot/Buttons/Play");
        t.Run(0.5f);
        t.Shot("ads-1-interstitial");
        CloseAd(t);
        t.Tap("Canvas/Career");
        t.Run(0.5f);
        t.Tap("Canvas/InsPnl/Play");
        // CloseAd does not wait: the ad must appear within the three steps that Tap runs.
        CloseAd(t);
        t.RunUntil([] { return game::GameManager::ins != nullptr; }, 15);
        t.Run(1);
        t.Tap("UIManager/HubCanvas/GameplayRoot/InstructionPanel/Ok");
        if (game::GameManager* gm = game::GameManager::ins.get()) gm->LevelFail(0);
        t.Run(3);
        t.Tap("UIManager/HubCanvas/GameplayRoot/FailPanel/Skip");
        t.Run(1.5f);
        t.Shot("ads-2-rewarded-countdown");
        // With the 1.5 s above, the video has about 5.5 s before its close button is tapped.
        t.Run(4);
        CloseAd(t);
        t.Tap("UIManager/HubCanvas/GameplayRoot/FailPanel/Restart");
        CloseAd(t);
        t.RunUntil([] { return game::GameManager::ins != nullptr; }, 15);
        t.Run(1);
        t.Tap("UIManager/HubCanvas/GameplayRoot/InstructionPanel/Ok");
        if (game::GameManager* gm = game::GameManager::ins.get()) gm->GiveReward(gm->PointsToGain);
        t.Run(5);
        t.Shot("ads-3-banner-on-success");
        // Copied out because t ends with this scope.
        failures = t.failures;
    }
    tf::app::StopProcessServices();
    return failures == 0 ? 0 : 1;
}
