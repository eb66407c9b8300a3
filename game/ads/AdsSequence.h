// The ad mediation controller: one persistent instance that answers show requests and raises the
// rewarded-video completion event. It starts unconfigured; while unconfigured it shows nothing.
#pragma once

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

    // Set once a configuration (downloaded or built-in) has been applied.
    bool configured = false;

    void Awake() override;

    // Shows one rewarded video from slot `i`; the reward arrives through the completion event.
    void ShowRewardedAds(int i);
    // Called by the rewarded adapters when the network reports the reward earned.
    void onRewardedVideoAdCompleted();

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
