#include "game/ads/AdsSequence.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void AdsSequence::Reflect(tf::TypeInfo& t) {
    t.Method("ShowRewardedAds", &AdsSequence::ShowRewardedAds);
    t.Method("onRewardedVideoAdCompleted", &AdsSequence::onRewardedVideoAdCompleted);
    t.Method("onRewardedVideoAdClosed", &AdsSequence::onRewardedVideoAdClosed);
}

void AdsSequence::Awake() {
    if (instance && instance.get() != this) {
        tf::Destroy(gameObject());
        return;
    }
    instance = this;
    tf::DontDestroyOnLoad(gameObject());
}

void AdsSequence::ShowRewardedAds(int i) {
    (void)ShowRewarded(i);
}

bool AdsSequence::ShowRewarded(int i) {
    if (!configured || !rewardedShow) return false;  // no network to ask: nothing shows
    return rewardedShow(i);
}

void AdsSequence::onRewardedVideoAdCompleted() {
    if (!onRewardedVideoAdCompletedEvent.empty()) onRewardedVideoAdCompletedEvent.Raise();
}

void AdsSequence::onRewardedVideoAdClosed() {
    if (!onRewardedVideoAdClosedEvent.empty()) onRewardedVideoAdClosedEvent.Raise();
}

}  // namespace game
