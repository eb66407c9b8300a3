/*
 * Small helpers that read the settings, the saved consent and the live AdsSequence afresh on each
 * call and keep no state here; a reward event that arrives without a live controller is dropped
 * silently.
 */
#include "game/ads/AdNetworkKit.h"

#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"
#include "game/ads/AdsSequence.h"

namespace game {

tf::AdSandbox& AdSdk() {
    return tf::AdSandbox::Of(tf::World::Current(),
                             tf::AdSandboxSettings::From(tf::Settings::Current().ads));
}

tf::AdRequestInfo NewAdRequest(bool testMode,
                               std::vector<std::pair<std::string, std::string>> extras) {
    tf::AdRequestInfo r;
    // A missing key reads as 0, so a new player gets true here; 1 also gives true and only 2 gives
    // false.
    r.nonPersonalized = tf::PlayerPrefs::GetInt("Policy", 0) != 2;
    r.childDirected = tf::Settings::Current().ads.childDirected;
    r.testMode = testMode;
    r.extras = std::move(extras);
    return r;
}

bool TestAds() {
    const AdsSequence* ads = AdsSequence::instance.get();
    return ads && ads->Test_Ads;
}

std::string AdUnitSetting(const std::string& name) {
    return tf::Settings::Current().ads.Unit(name);
}

void NotifyRewardEarned() {
    if (AdsSequence* ads = AdsSequence::instance.get()) ads->onRewardedVideoAdCompleted();
}

void NotifyRewardedClosed() {
    if (AdsSequence* ads = AdsSequence::instance.get()) ads->onRewardedVideoAdClosed();
}

}  // namespace game
