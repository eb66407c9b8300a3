// The Unity Ads adapter (interstitial and rewarded video) over the network's sandbox SDK. The
// SDK keeps its placements loaded by itself; the adapter only asks whether one is ready.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/kits/AdSandbox.h"

namespace game {

enum class ShowResult { Finished, Skipped, Failed };

class UnityInit {
public:
    std::string Zone;  // the placement of the last rewarded show

    ~UnityInit();
    void initialize(const std::string& gameId);
    bool Show();
    bool ShowRewardedAd(const std::string& placement);
    void HandleShowResult(ShowResult result);
    void Loadreward();

    // What the sandbox SDK reports: whether `placement` (empty: the default one) is ready.
    bool IsReady(const std::string& placement);
    bool initialized() const { return !m_gameId.empty(); }
    bool testMode() const { return m_testMode; }

    static constexpr const char* kDefaultPlacement = "video";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

private:
    std::shared_ptr<tf::SandboxAd>& Placement(const std::string& name);
    bool ShowPlacement(const std::string& name, std::function<void(ShowResult)> onResult);

    std::string m_gameId;
    bool m_testMode = false;
    std::map<std::string, std::shared_ptr<tf::SandboxAd>> m_placements;
};

}  // namespace game
