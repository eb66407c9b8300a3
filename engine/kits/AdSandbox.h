// A stand-in for ad network SDKs on machines that have none. Ad objects are created, loaded,
// shown and destroyed as with a network's SDK; a load completes after a configurable latency and
// fills at a configurable rate, and a shown ad is a real full-screen test ad drawn with our UI
// (network name, "Test ad", a close button; rewarded ads count down before the reward and may be
// skipped without it). Banners are drawn at the size and place asked for.
//
// Like a real SDK, it reports its events from its own thread: each event is handed to a delivery
// thread, which posts it to the world's main-thread queue, so listeners always run on the main
// thread before Update. Its clock is the world's unscaled frame time and its fill decisions come
// from a seeded generator; in a lockstep world the frame waits for the delivery thread, so a
// headless run sees every event at the same frame on any machine.
//
// Every request and event is recorded for the ad inspector overlay. Knows nothing of the game.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace tf {

class Text;
struct AdsSettings;

enum class AdKind { Interstitial, Rewarded, Banner };

enum class AdEventType {
    Loaded,
    FailedToLoad,  // message: why
    Opened,
    Impression,
    Clicked,
    LeftApplication,
    Rewarded,  // a rewarded ad was watched to the end of its countdown
    Closed,    // finished: the reward was earned before the close
};

struct AdEvent {
    AdEventType type = AdEventType::Loaded;
    std::string message;
    bool finished = false;
};

const char* AdEventName(AdEventType t);
const char* AdKindName(AdKind k);

// What a load request carries besides the unit.
struct AdRequestInfo {
    bool nonPersonalized = true;  // no consent given: no personalised ads
    bool childDirected = false;
    bool testMode = false;
    std::vector<std::pair<std::string, std::string>> extras;
};

// Banner placement in density-independent pixels from the screen's top-left corner.
struct BannerLayout {
    float x = 0, y = 0, width = 320, height = 50;
    bool fullWidthTop = false;  // a full-width banner along the top edge (height as given)
};

struct AdSandboxSettings {
    double fillRate = 1;                   // 0..1, share of loads that get an ad
    std::map<std::string, double> fillBy;  // per network name, overrides fillRate
    double latencySeconds = 0.5;           // from a load request to its answer
    double rewardSeconds = 5;              // countdown of a rewarded ad
    uint64_t seed = 1;                     // fill decisions
    double FillFor(const std::string& network) const;
    // The sandbox part of the game's ad settings.
    static AdSandboxSettings From(const AdsSettings& ads);
};

// One entry of the inspector: a request the game made or an event the SDK delivered.
struct AdInspectorEntry {
    double time = 0;  // sandbox clock, seconds
    std::string network;
    std::string kind;
    std::string what;
    std::string Line() const;
};

class AdSandbox;

class SandboxAd : public std::enable_shared_from_this<SandboxAd> {
public:
    SandboxAd(AdSandbox* owner, std::string network, AdKind kind, std::string unitId);
    ~SandboxAd();

    const std::string network;
    const AdKind kind;
    std::string unitId;  // set by each load
    // Hears every event on the main thread.
    std::function<void(const AdEvent&)> listener;

    // Asks for an ad; the answer (Loaded or FailedToLoad) comes after the latency. A new load
    // replaces one still under way.
    void Load(const AdRequestInfo& request);
    void Load(const AdRequestInfo& request, const std::string& unit) {
        unitId = unit;
        Load(request);
    }
    bool IsLoaded() const { return m_loaded; }
    bool IsLoading() const { return m_loading; }
    bool IsShowing() const { return m_view.get() != nullptr; }
    const AdRequestInfo& lastRequest() const { return m_request; }
    // Full-screen ads: shows the loaded ad; false (nothing shown) when none is loaded.
    bool Show();
    // Banners: draws the banner once it is loaded (at once if it already is).
    void ShowBanner(const BannerLayout& layout);
    // Banners: takes the banner off the screen.
    void Hide();
    // Forgets the ad: no more events; a full-screen ad on screen stays until the user closes it.
    void Destroy();
    bool destroyed() const { return m_destroyed; }

    // The user's actions on the shown ad (its buttons call these).
    void UserClose();
    void UserClick();
    // Seconds left before the reward of a shown rewarded ad.
    double countdownLeft() const { return m_countdown; }
    bool rewardEarned() const { return m_earned; }
    Ref<GameObject> view() const { return m_view; }

private:
    friend class AdSandbox;
    void Deliver(const AdEvent& e, uint64_t generation);
    void Tick(double dt);
    void BuildFullScreenView();
    void BuildBannerView();
    void DropView();

    AdSandbox* m_owner;
    AdRequestInfo m_request;
    bool m_loaded = false, m_loading = false, m_destroyed = false;
    uint64_t m_generation = 0;  // loads; answers for an older load are dropped
    double m_countdown = 0;
    bool m_earned = false;
    bool m_bannerWanted = false;
    BannerLayout m_layout;
    Ref<GameObject> m_view;
    Ref<Text> m_closeLabel;
    Ref<Text> m_countdownLabel;
};

class AdSandbox final : public WorldSystem {
public:
    explicit AdSandbox(World& world, AdSandboxSettings settings);
    ~AdSandbox() override;

    // The world's sandbox, installed with `settings` on first use.
    static AdSandbox& Of(World& world, const AdSandboxSettings& settings = {});
    static AdSandbox* Find(World& world);

    std::shared_ptr<SandboxAd> Create(const std::string& network, AdKind kind,
                                      const std::string& unitId);
    AdSandboxSettings& settings() { return m_settings; }
    double now() const { return m_clock; }
    World& world() { return m_world; }

    const std::vector<AdInspectorEntry>& inspector() const { return m_inspector; }
    void Record(const SandboxAd& ad, std::string what);
    // Ads on screen now, banners included (also those their owner has since destroyed).
    const std::vector<std::shared_ptr<SandboxAd>>& onScreen() const { return m_onScreen; }
    // Ads in the world not yet destroyed.
    std::vector<std::shared_ptr<SandboxAd>> liveAds() const;

    void OnInput(World& world) override;
    void OnAfterUpdate(World& world, float dt) override;
    void OnEndOfFrame(World& world) override;

private:
    friend class SandboxAd;
    struct PendingLoad {
        std::weak_ptr<SandboxAd> ad;
        uint64_t generation;
        double due;
        bool filled;
    };
    // Hands an event to the delivery thread, which posts it to the main-thread queue.
    void Send(const std::shared_ptr<SandboxAd>& ad, AdEvent e);
    void Forget(SandboxAd* ad);
    bool DrawFill(const std::string& network);
    void DeliveryLoop();
    void WaitForDeliveries();

    World& m_world;
    AdSandboxSettings m_settings;
    std::mt19937_64 m_random;
    double m_clock = 0;
    std::vector<PendingLoad> m_pending;
    std::vector<std::weak_ptr<SandboxAd>> m_ads;
    // Ads on screen live until closed (full-screen) or hidden (banners).
    std::vector<std::shared_ptr<SandboxAd>> m_onScreen;
    std::vector<AdInspectorEntry> m_inspector;

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<std::function<void()>> m_outbox;
    bool m_busy = false, m_stop = false;
    std::thread m_thread;
};

}  // namespace tf
