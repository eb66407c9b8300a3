/*
 * Both constructors read the same app id and shared placement from the settings and differ only in
 * placementID1; placementID stays empty and adInited false.
 */
#include "game/ads/PlaceholderAdapters.h"

#include "game/ads/AdNetworkKit.h"

namespace game {

Vungle_Ads::Vungle_Ads()
    : appID(AdUnitSetting("vungleAppId")),
      placementID1(AdUnitSetting("vungleInterstitialPlacement")),
      placementID2(AdUnitSetting("vungleSharedPlacement")) {}

VungleRewarded_Ads::VungleRewarded_Ads()
    : appID(AdUnitSetting("vungleAppId")),
      placementID1(AdUnitSetting("vungleRewardedPlacement")),
      placementID2(AdUnitSetting("vungleSharedPlacement")) {}

}  // namespace game
