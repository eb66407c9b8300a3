/*
 * Imitates an ad SDK inside the world: SandboxAd holds one ad's state and its UI, while AdSandbox
 * owns the clock, the waiting loads, the log and the delivery thread. Load queues an answer whose
 * fill is already decided; OnAfterUpdate advances the clock, sends the answers that are due and
 * ticks the countdowns. An event goes from Send through the outbox to DeliveryLoop, is posted to
 * the world and ends in SandboxAd::Deliver, which updates the ad and calls the listener. The mutex
 * guards just the outbox and the busy and stop flags; ad state is left to the posted calls and the
 * world's own hooks.
 */
#include "engine/kits/AdSandbox.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tf {
namespace {

// Canvas units per density-independent pixel: the canvas is 1080 units high and a phone held
// sideways is about 360 dp high.
constexpr float kUnitsPerDp = 3;
constexpr int kFullScreenOrder = 900;  // above every game canvas
// Lower than kFullScreenOrder, so a full-screen ad covers a banner.
constexpr int kBannerOrder = 800;

// Where the anchors span an axis, a size of 0 on that axis fills the span, as the shade does with
// {0, 0}; where they meet in a point, the size is the element's own.
GameObject* Element(GameObject* parent, const std::string& name, Vector2 anchorMin,
                    Vector2 anchorMax, Vector2 pivot, Vector2 size, Vector2 pos) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    auto* rt = g->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->sizeDelta = size;
    rt->anchoredPosition = pos;
    return g;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    g->AddComponent<RectTransform>()->StretchToParent();
    auto* t = g->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->outline = true;
    return t;
}

GameObject* Root(const std::string& name, int order) {
    GameObject* root = GameObject::Create(name);
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->sortingOrder = order;
    DontDestroyOnLoad(root);  // an ad stays over a scene change it was shown with
    return root;
}

// Rounds up, so 4.2 seconds left reads "5 s" and the text doesn't reach 0 before the countdown
// does.
std::string CountdownText(double left) {
    return "Reward in " + std::to_string(int(std::ceil(left))) + " s";
}

}  // namespace

const char* AdEventName(AdEventType t) {
    switch (t) {
        case AdEventType::Loaded:
            return "loaded";
        case AdEventType::FailedToLoad:
            return "failed to load";
        case AdEventType::Opened:
            return "opened";
        case AdEventType::Impression:
            return "impression";
        case AdEventType::Clicked:
            return "clicked";
        case AdEventType::LeftApplication:
            return "left application";
        case AdEventType::Rewarded:
            return "rewarded";
        case AdEventType::Closed:
            return "closed";
    }
    return "?";
}

const char* AdKindName(AdKind k) {
    switch (k) {
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
        case AdKind::Banner:
            return "banner";
    }
    return "?";
}

// An entry for the network wins even when it is 0, which switches that network's fills off.
double AdSandboxSettings::FillFor(const std::string& network) const {
    auto it = fillBy.find(network);
    return it != fillBy.end() ? it->second : fillRate;
}

AdSandboxSettings AdSandboxSettings::From(const AdsSettings& a) {
    AdSandboxSettings s;
    s.fillRate = a.fillRate;
    s.fillBy = a.fillBy;
    s.latencySeconds = a.latencySeconds;
    s.rewardSeconds = a.rewardSeconds;
    // Going through 32 bits keeps a negative seed from being sign-extended: -1 becomes 4294967295.
    s.seed = uint64_t(uint32_t(a.seed));
    return s;
}

// Two fixed decimals: an entry at 2.5 seconds starts with "2.50".
std::string AdInspectorEntry::Line() const {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(2);
    s << time << "  " << network << " " << kind << ": " << what;
    return s.str();
}

// --- an ad object --------------------------------------------------------------------------------

SandboxAd::SandboxAd(AdSandbox* owner, std::string network_, AdKind kind_, std::string unitId_)
    : network(std::move(network_)), kind(kind_), unitId(std::move(unitId_)), m_owner(owner) {}

// m_owner is null when the sandbox went first; then there is no list left to leave.
SandboxAd::~SandboxAd() {
    DropView();
    if (m_owner) m_owner->Forget(this);
}

// Starting a load gives up an ad already loaded but not shown; a view on screen is left alone.
void SandboxAd::Load(const AdRequestInfo& request) {
    if (m_destroyed || !m_owner) return;
    m_request = request;
    m_loaded = false;
    m_loading = true;
    // Makes the answer to any earlier load stale, whether it still waits in m_pending or is
    // already on its way to Deliver.
    ++m_generation;
    // Drawn at the request, not when the answer is due, so the random sequence follows the order
    // of the Load calls.
    const bool filled = m_owner->DrawFill(network);
    m_owner->m_pending.push_back(
        AdSandbox::PendingLoad{weak_from_this(), m_generation,
                               m_owner->m_clock + m_owner->m_settings.latencySeconds, filled});
    m_owner->Record(*this, std::string("load ") + unitId +
                               (request.nonPersonalized ? " (non-personalised" : " (personalised") +
                               (request.childDirected ? ", child-directed" : "") +
                               (request.testMode ? ", test mode)" : ")"));
}

// The listener hasn't heard Opened or Impression yet when this returns: both take the way through
// the delivery thread.
bool SandboxAd::Show() {
    if (m_destroyed || !m_owner || kind == AdKind::Banner) return false;
    if (!m_loaded || IsShowing()) {
        m_owner->Record(*this, "show: nothing loaded");
        return false;
    }
    m_loaded = false;  // a loaded ad shows once
    m_earned = false;
    m_countdown = kind == AdKind::Rewarded ? m_owner->m_settings.rewardSeconds : 0;
    m_owner->Record(*this, "show");
    BuildFullScreenView();
    // This shared pointer keeps the ad alive while it is on screen, even if the game lets go of
    // its own.
    m_owner->m_onScreen.push_back(shared_from_this());
    m_owner->Send(shared_from_this(), {AdEventType::Opened, {}, false});
    m_owner->Send(shared_from_this(), {AdEventType::Impression, {}, false});
    // With a countdown of 0 the reward follows the impression directly; setting m_earned stops
    // Tick from sending it a second time.
    if (kind == AdKind::Rewarded && m_countdown <= 0) {
        m_earned = true;
        m_owner->Send(shared_from_this(), {AdEventType::Rewarded, {}, false});
    }
    return true;
}

// If nothing is loaded yet, m_bannerWanted makes Deliver build the view when Loaded arrives.
// Calling this again on a loaded banner rebuilds it with the new layout.
void SandboxAd::ShowBanner(const BannerLayout& layout) {
    if (m_destroyed || !m_owner || kind != AdKind::Banner) return;
    m_layout = layout;
    m_bannerWanted = true;
    // Like a real banner view it belongs to the screen until hidden or destroyed, even when its
    // owner forgets it.
    auto self = shared_from_this();
    if (std::find(m_owner->m_onScreen.begin(), m_owner->m_onScreen.end(), self) ==
        m_owner->m_onScreen.end())
        m_owner->m_onScreen.push_back(self);
    if (m_loaded) BuildBannerView();
}

void SandboxAd::Hide() {
    if (!m_owner) return;
    // The on-screen list may hold the last reference; without this one the erase below could
    // destroy the ad inside its own method.
    auto keep = shared_from_this();
    m_bannerWanted = false;
    if (IsShowing()) m_owner->Record(*this, "hide");
    if (kind == AdKind::Banner) {
        DropView();
        std::erase(m_owner->m_onScreen, keep);
    }
}

// A full-screen ad keeps its view and its place in the on-screen list, so its close button still
// works. Clearing the flags and the listener first means that nothing sent earlier is heard any
// more.
void SandboxAd::Destroy() {
    if (m_destroyed) return;
    if (m_owner) m_owner->Record(*this, "destroy");
    m_destroyed = true;
    m_loaded = m_loading = m_bannerWanted = false;
    listener = nullptr;
    if (kind == AdKind::Banner) Hide();
}

// Dropping the view first makes IsShowing false, so a second close does nothing. Closed carries
// m_earned as `finished`: closing 3 seconds into a 5 second countdown sends false.
void SandboxAd::UserClose() {
    if (!IsShowing() || !m_owner || kind == AdKind::Banner) return;
    auto self = shared_from_this();
    DropView();
    m_owner->Record(*this, "closed by the user");
    // It stays in the on-screen list until its close has been delivered.
    m_owner->Send(self, {AdEventType::Closed, {}, m_earned});
}

void SandboxAd::UserClick() {
    if (!IsShowing() || !m_owner) return;
    m_owner->Send(shared_from_this(), {AdEventType::Clicked, {}, false});
    m_owner->Send(shared_from_this(), {AdEventType::LeftApplication, {}, false});
}

void SandboxAd::Deliver(const AdEvent& e, uint64_t generation) {
    if (!m_owner) return;
    auto keep = shared_from_this();  // a listener may drop the last other owner
    // Comes before the destroyed check, so an ad destroyed while on screen still leaves the list
    // when the user closes it.
    if (e.type == AdEventType::Closed) std::erase(m_owner->m_onScreen, keep);
    if (m_destroyed) return;
    if (e.type == AdEventType::Loaded || e.type == AdEventType::FailedToLoad) {
        // Only load answers are compared: an Opened or Closed sent before a new Load must still
        // get through.
        if (generation != m_generation) return;  // answer to a load that was replaced
        m_loading = false;
        m_loaded = e.type == AdEventType::Loaded;
        if (m_loaded && kind == AdKind::Banner && m_bannerWanted) BuildBannerView();
    }
    m_owner->Record(*this, std::string(AdEventName(e.type)) +
                               (e.message.empty() ? "" : ": " + e.message) +
                               (e.type == AdEventType::Closed && kind == AdKind::Rewarded
                                    ? (e.finished ? " (watched)" : " (skipped)")
                                    : ""));
    if (listener) {
        // Called through a copy because the listener may call Destroy, which clears `listener`
        // while it is running.
        auto call = listener;
        call(e);
    }
}

// Once m_earned is set this returns early, so the reward is sent once per showing. Clamping at 0
// keeps a long frame from leaving a negative countdown.
void SandboxAd::Tick(double dt) {
    if (!IsShowing() || kind != AdKind::Rewarded || m_earned) return;
    m_countdown = std::max(0.0, m_countdown - dt);
    if (Text* t = m_countdownLabel.get()) t->text = CountdownText(m_countdown);
    if (m_countdown > 0) return;
    m_earned = true;
    if (Text* t = m_countdownLabel.get()) t->text = "Reward earned";
    if (Text* t = m_closeLabel.get()) t->text = "Close";
    m_owner->Send(shared_from_this(), {AdEventType::Rewarded, {}, false});
}

void SandboxAd::BuildFullScreenView() {
    DropView();
    GameObject* root = Root("TestAd " + network, kFullScreenOrder);
    GameObject* shade = Element(root, "Shade", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    shade->AddComponent<Image>()->color = {0.05f, 0.06f, 0.09f, 0.96f};  // catches every touch
    GameObject* card =
        Element(root, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1280, 720}, {0, 0});
    card->AddComponent<Image>()->color = {0.18f, 0.36f, 0.62f, 1};
    GameObject* title = Element(card, "Network", {0, 1}, {1, 1}, {0.5f, 1}, {0, 140}, {0, -60});
    Label(title, "Text", network, 72);
    GameObject* what = Element(card, "Kind", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 200}, {0, 40});
    Label(what, "Text", "Test ad", 110);
    if (kind == AdKind::Rewarded) {
        GameObject* cd = Element(card, "Countdown", {0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 180});
        m_countdownLabel = Label(cd, "Text", CountdownText(m_countdown), 56);
    }
    GameObject* more = Element(card, "LearnMore", {0, 0}, {0, 0}, {0, 0}, {420, 110}, {60, 50});
    more->AddComponent<Image>()->color = {0.95f, 0.55f, 0.15f, 1};
    // The buttons hold a weak pointer, so the view doesn't keep its ad alive and a click after the
    // ad is gone does nothing. While the click runs, the locked pointer keeps the ad in existence.
    std::weak_ptr<SandboxAd> self = weak_from_this();
    more->AddComponent<Button>()->onClick.AddListener([self] {
        if (auto ad = self.lock()) ad->UserClick();
    });
    Label(more, "Text", "Learn more", 48);
    GameObject* close = Element(root, "Close", {1, 1}, {1, 1}, {1, 1}, {260, 120}, {-40, -40});
    close->AddComponent<Image>()->color = {0.85f, 0.2f, 0.2f, 1};
    close->AddComponent<Button>()->onClick.AddListener([self] {
        if (auto ad = self.lock()) ad->UserClose();
    });
    m_closeLabel =
        Label(close, "Text", kind == AdKind::Rewarded && m_countdown > 0 ? "Skip" : "Close", 52);
    m_view = root;
}

// The default 320 x 50 layout becomes 960 x 150 canvas units. y is negated because the layout
// counts down from the top edge while canvas positions grow upwards. The font is 48 at that
// height, but 30 for a banner 20 dp high. Appearing is only logged; a banner sends no Opened or
// Impression.
void SandboxAd::BuildBannerView() {
    DropView();
    GameObject* root = Root("TestBanner " + network, kBannerOrder);
    const float w = m_layout.width * kUnitsPerDp, h = m_layout.height * kUnitsPerDp;
    GameObject* banner = m_layout.fullWidthTop
                             ? Element(root, "Banner", {0, 1}, {1, 1}, {0.5f, 1}, {0, h}, {0, 0})
                             : Element(root, "Banner", {0, 1}, {0, 1}, {0, 1}, {w, h},
                                       {m_layout.x * kUnitsPerDp, -m_layout.y * kUnitsPerDp});
    banner->AddComponent<Image>()->color = {0.18f, 0.36f, 0.62f, 0.95f};
    Label(banner, "Text", network + " Test ad", std::min(48.0f, h * 0.5f));
    m_view = root;
    m_owner->Record(*this, "banner shown");
}

void SandboxAd::DropView() {
    // Qualified, since the plain name would find the member Destroy, which ends the ad and not the
    // object.
    if (GameObject* g = m_view.get()) tf::Destroy(g);
    m_view = {};
    m_closeLabel = {};
    m_countdownLabel = {};
}

// --- the sandbox ---------------------------------------------------------------------------------

AdSandbox::AdSandbox(World& world, AdSandboxSettings settings)
    : m_world(world), m_settings(std::move(settings)), m_random(m_settings.seed) {
    // Started in the body, when the mutex, the conditions and the outbox that the loop uses all
    // exist.
    m_thread = std::thread([this] { DeliveryLoop(); });
}

AdSandbox::~AdSandbox() {
    // Cleared while m_ads is still intact, because an ad that dies here calls Forget.
    m_onScreen.clear();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The loop empties the outbox before it obeys m_stop, so this waits for the events still
    // queued.
    m_thread.join();
    // Ads the game still holds outlive the sandbox; with a null owner their Load, Show and Deliver
    // return at once.
    for (auto& w : m_ads)
        if (auto ad = w.lock()) ad->m_owner = nullptr;
}

AdSandbox* AdSandbox::Find(World& world) {
    return world.GetSystem<AdSandbox>();
}

// `settings` is ignored when the world already has a sandbox.
AdSandbox& AdSandbox::Of(World& world, const AdSandboxSettings& settings) {
    if (AdSandbox* s = Find(world)) return *s;
    return world.AddSystem<AdSandbox>(world, settings);
}

std::shared_ptr<SandboxAd> AdSandbox::Create(const std::string& network, AdKind kind,
                                             const std::string& unitId) {
    auto ad = std::make_shared<SandboxAd>(this, network, kind, unitId);
    m_ads.push_back(ad);
    Record(*ad, "create " + unitId);
    return ad;
}

// Entries made between two updates share one time, as m_clock moves only in OnAfterUpdate. One
// entry is added per call, so erasing one is enough to hold the limit.
void AdSandbox::Record(const SandboxAd& ad, std::string what) {
    m_inspector.push_back({m_clock, ad.network, AdKindName(ad.kind), std::move(what)});
    constexpr size_t kKept = 2000;
    if (m_inspector.size() > kKept) m_inspector.erase(m_inspector.begin());
}

std::vector<std::shared_ptr<SandboxAd>> AdSandbox::liveAds() const {
    std::vector<std::shared_ptr<SandboxAd>> out;
    for (auto& w : m_ads)
        if (auto ad = w.lock(); ad && !ad->destroyed()) out.push_back(ad);
    return out;
}

// Called from the ad's destructor, where its weak pointer can no longer be locked, so it is the !p
// test that removes the entry.
void AdSandbox::Forget(SandboxAd* ad) {
    std::erase_if(m_ads, [ad](const std::weak_ptr<SandboxAd>& w) {
        auto p = w.lock();
        return !p || p.get() == ad;
    });
}

bool AdSandbox::DrawFill(const std::string& network) {
    // The shift leaves 53 bits, which a double holds exactly, and the factor is 1 / 2^53. The
    // result stays below 1, so a rate of 1 fills every load and a rate of 0 none. A number is
    // drawn whatever the rate, which keeps the sequence in step.
    const double u = double(m_random() >> 11) * (1.0 / 9007199254740992.0);  // [0, 1)
    return u < m_settings.FillFor(network);
}

// The generation is taken now, so a Load made before delivery turns this answer stale. The weak
// pointer lets the ad die meanwhile; its event is then dropped.
void AdSandbox::Send(const std::shared_ptr<SandboxAd>& ad, AdEvent e) {
    std::weak_ptr<SandboxAd> target = ad;
    const uint64_t generation = ad->m_generation;
    auto deliver = [target, generation, e = std::move(e)] {
        if (auto a = target.lock()) a->Deliver(e, generation);
    };
    {
        std::lock_guard lock(m_mutex);
        m_outbox.push_back([this, deliver = std::move(deliver)] { m_world.Post(deliver); });
    }
    m_wake.notify_one();
}

void AdSandbox::OnAfterUpdate(World& world, float) {
    const double dt = world.unscaledDeltaTime();  // ads run while the game is paused
    m_clock += dt;
    // Answers that are due, in the order they were asked for.
    std::vector<PendingLoad> due;
    std::erase_if(m_pending, [&](const PendingLoad& p) {
        // The margin absorbs rounding in the summed frame times: ten steps of 0.1 give slightly
        // less than 1, yet must meet a due time of 1.
        if (p.due > m_clock + 1e-9) return false;
        due.push_back(p);
        return true;
    });
    for (const PendingLoad& p : due) {
        auto ad = p.ad.lock();
        // Skips ads that are gone and loads that were replaced. Deliver checks the generation
        // again, as another Load may come after the Send.
        if (!ad || ad->m_generation != p.generation) continue;
        Send(ad, p.filled ? AdEvent{AdEventType::Loaded, {}, false}
                          : AdEvent{AdEventType::FailedToLoad, "No fill", false});
    }
    // Walks a copy, since an ad destroyed on the way would remove itself from m_ads through
    // Forget.
    for (auto& w : std::vector<std::weak_ptr<SandboxAd>>(m_ads))
        if (auto ad = w.lock()) ad->Tick(dt);
    if (world.lockstep()) WaitForDeliveries();
}

void AdSandbox::OnInput(World& world) {
    // Events sent between frames (by code outside the frame) drain with this frame's queue.
    if (world.lockstep()) WaitForDeliveries();
}

// Covers events sent since the wait in OnAfterUpdate.
void AdSandbox::OnEndOfFrame(World& world) {
    if (world.lockstep()) WaitForDeliveries();
}

void AdSandbox::WaitForDeliveries() {
    // The delivery thread's speed must not show: the frame lasts until it has posted all, so
    // every event reaches the game at the start of the next frame.
    std::unique_lock lock(m_mutex);
    // An empty outbox isn't enough: the last item is taken out before it is posted, and m_busy
    // covers that gap.
    m_idle.wait(lock, [this] { return m_outbox.empty() && !m_busy; });
}

void AdSandbox::DeliveryLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_outbox.empty(); });
        if (m_outbox.empty() && m_stop) return;
        auto work = std::move(m_outbox.front());
        m_outbox.pop_front();
        m_busy = true;
        // Posting happens without the lock, so Send can queue more events meanwhile.
        lock.unlock();
        work();
        lock.lock();
        m_busy = false;
        if (m_outbox.empty()) m_idle.notify_all();
    }
}

}  // namespace tf
