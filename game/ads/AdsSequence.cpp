#include "game/ads/AdsSequence.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void AdsSequence::Reflect(tf::TypeInfo& t) {
    t.Method("ShowRewardedAds", &AdsSequence::ShowRewardedAds);
    t.Method("onRewardedVideoAdCompleted", &AdsSequence::onRewardedVideoAdCompleted);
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
    if (!configured) return;  // no network configured: nothing to show
    // Slot lists and network adapters are applied by the configuration; none are wired yet.
    (void)i;
}

void AdsSequence::onRewardedVideoAdCompleted() {
    if (!onRewardedVideoAdCompletedEvent.empty()) onRewardedVideoAdCompletedEvent.Raise();
}

}  // namespace game
