/*
 * Keeps one preloaded interstitial, which initialize destroys and replaces; ShowInterstitial
 * returns true only if that object exists, has loaded and Show succeeds.
 */
#include "game/ads/ApplovinInit.h"

#include "game/ads/AdNetworkKit.h"

namespace game {

void ApplovinInit::initialize(const std::string& sdkKey) {
    if (preloaded) preloaded->Destroy();
    preloaded = AdSdk().Create("AppLovin", tf::AdKind::Interstitial, sdkKey);
    preloaded->Load(NewAdRequest(false));
}

bool ApplovinInit::ShowInterstitial() {
    return preloaded && preloaded->IsLoaded() && preloaded->Show();
}

}  // namespace game
