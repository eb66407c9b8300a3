// libFuzzer entry for the downloaded ad configuration: any bytes go through the safe XML reader
// and, when accepted, through the reader's processing to the ad controller, which then runs a
// second of frames against the sandbox ad networks. The promotion pop-up is left out: its
// pictures would be downloaded (the picture decoders have their own target).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Reachability.h"
#include "engine/render/Screen.h"
#include "game/GameTypes.h"
#include "game/ads/AdsSequence.h"
#include "game/ads/ConfigXml.h"
#include "game/ads/Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        tf::Log::SetConsoleEnabled(std::getenv("FUZZ_LOG") != nullptr);
        tf::Reachability::SetOverride(tf::ReachabilityOverride::Offline);
        game::RegisterGameTypes();
        tf::Screen::SetSize(1920, 1080);
        return true;
    }();
    (void)init;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto doc = game::ConfigXml::Parse(text, &error);
    if (!doc) {
        if (error.empty()) {
            std::fprintf(stderr, "fuzz_ads_config: refused without a reason\n");
            std::abort();
        }
        return 0;
    }
    // Each input starts from an empty store, so that one input never changes the next.
    tf::PlayerPrefs::Use(tf::PreferenceStore::InMemory());
    {
        tf::World world;
        world.SetLockstep(true);
        tf::GameObject::Create("AdsSequence")->AddComponent<game::AdsSequence>();
        auto* reader = tf::GameObject::Create("Reader")->AddComponent<game::Reader>();
        // Offline, the reader's start downloads nothing; the document is handed over as a
        // finished download would be.
        world.Step(1.0f / 60.0f);
        game::AdsSequence::Internet_Available = true;
        reader->Process(doc->document_element());
        for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f);
    }
    game::AdsSequence::Internet_Available = false;
    tf::PlayerPrefs::Use(nullptr);
    return 0;
}
