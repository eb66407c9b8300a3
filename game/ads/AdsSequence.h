// The ad mediation controller: one persistent instance that answers show requests and raises the
// rewarded-video completion event. It starts unconfigured; while unconfigured it shows nothing.
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/StaticEvent.h"

namespace tf {
class TypeInfo;
}

namespace game {

class AdsSequence : public tf::Behaviour {
    TF_COMPONENT(AdsSequence)
public:
    static inline tf::Ref<AdsSequence> instance;
    static inline bool Internet_Available = false;
    // Raised when a rewarded video has been watched to the end; any thread may subscribe.
    static inline tf::ThreadSafeStaticEvent<> onRewardedVideoAdCompletedEvent;
    // Raised when a rewarded video closes, watched to the end or not (after its completion).
    static inline tf::ThreadSafeStaticEvent<> onRewardedVideoAdClosedEvent;

    // Set once a configuration (downloaded or built-in) has been applied.
    bool configured = false;
    // Where a rewarded request of a slot goes once configured: true when a network started a
    // video. Empty until network adapters are installed, so nothing shows.
    std::function<bool(int slot)> rewardedShow;

    void Awake() override;

    // Shows one rewarded video from slot `i`; the reward arrives through the completion event.
    void ShowRewardedAds(int i);
    // The same, telling whether a network started a video (false: nothing will complete).
    bool ShowRewarded(int i);
    // Called by the rewarded adapters when the network reports the reward earned.
    void onRewardedVideoAdCompleted();
    // Called by the rewarded adapters when the video closes.
    void onRewardedVideoAdClosed();

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
