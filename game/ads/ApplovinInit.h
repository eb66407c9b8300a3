// The AppLovin interstitial adapter over the network's sandbox SDK. It preloads one
// interstitial at start-up; what happens after a show is left to the SDK.
#pragma once

#include <memory>
#include <string>

#include "engine/kits/AdSandbox.h"

namespace game {

class ApplovinInit {
public:
    void initialize(const std::string& sdkKey);
    // True when a preloaded interstitial was shown; nothing shows when none is preloaded.
    bool ShowInterstitial();

    std::shared_ptr<tf::SandboxAd> preloaded;
};

}  // namespace game
