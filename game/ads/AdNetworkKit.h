// What every network adapter shares: the world's ad SDK sandbox, the request every load carries
// (consent and the child-directed tag), the controller's test switch and its notifiers.
#pragma once

#include <memory>
#include <string>

#include "engine/kits/AdSandbox.h"

namespace game {

// The current world's sandbox, made with the ad settings on first use.
tf::AdSandbox& AdSdk();
// A new request: non-personalised until the player agreed to the privacy terms ("Policy" = 2),
// the child-directed tag from the settings, the extras given. Test mode never stands in for
// the player's consent.
tf::AdRequestInfo NewAdRequest(bool testMode,
                               std::vector<std::pair<std::string, std::string>> extras = {});
// The controller's Test_Ads (false without a live controller).
bool TestAds();
// A test unit or account text from the settings by name.
std::string AdUnitSetting(const std::string& name);
// The controller's rewarded notifiers, when a controller is live.
void NotifyRewardEarned();
void NotifyRewardedClosed();

}  // namespace game
