/*
 * The index textureNo drives the screen: browsing changes it, SetPlayer shows the look it names,
 * and buy and play store it. Ownership lives in the preferences under each look's PlayerId, so it
 * is looked up whenever a look is shown. The coins are also stored there, and m_scorecount is a
 * working copy that is read again when the screen opens and before a purchase is decided.
 */
#include "game/frontend/CharacterSelection.h"

#include <climits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TypeInfo.h"
#include "game/frontend/UIManager.h"
#include "game/frontend/UiText.h"
#include "game/persist/SavedValue.h"

using tf::PlayerPrefs;

namespace game {

void Material_Texture::Reflect(tf::TypeInfo& t) {
    t.Field("Mat", &Material_Texture::Mat);
    t.Field("Tex", &Material_Texture::Tex);
}

void Material_Texture::Apply() const {
    if (Mat && Tex) Mat->SetMainTexture(Tex.shared());
}

void Playerinfo::Reflect(tf::TypeInfo& t) {
    t.Field("PlayerId", &Playerinfo::PlayerId);
    t.Field("SkinsData", &Playerinfo::SkinsData);
    t.Field("Price", &Playerinfo::Price);
}

void CharacterSelection::Reflect(tf::TypeInfo& t) {
    t.Field("buyBtn", &CharacterSelection::buyBtn);
    t.Field("BuyPnl", &CharacterSelection::BuyPnl);
    t.Field("playbtn", &CharacterSelection::playbtn);
    t.Field("scoretxt", &CharacterSelection::scoretxt);
    t.Field("Playerprice", &CharacterSelection::Playerprice);
    t.Field("textureNo", &CharacterSelection::textureNo);
    t.Field("watchVideoPanel", &CharacterSelection::watchVideoPanel);
    t.Field("PlayerData", &CharacterSelection::PlayerData);
    t.Method("NextPlayer", &CharacterSelection::NextPlayer);
    t.Method("PreviousPlayer", &CharacterSelection::PreviousPlayer);
    t.Method("SetPlayer", &CharacterSelection::SetPlayer);
    t.Method("BuyNow", &CharacterSelection::BuyNow);
    t.Method("buy", &CharacterSelection::buy);
    t.Method("BuyLater", &CharacterSelection::BuyLater);
    t.Method("WatchVideo", &CharacterSelection::WatchVideo);
    t.Method("ifVideoWatched", &CharacterSelection::ifVideoWatched);
    t.Method("ifVideoNotWatched", &CharacterSelection::ifVideoNotWatched);
    t.Method("play", &CharacterSelection::play);
    t.Method("GotoHome", &CharacterSelection::GotoHome);
}

namespace {

void SetActive(const tf::Ref<tf::GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}

}  // namespace

// --- lifecycle -----------------------------------------------------------------------------------

void CharacterSelection::Awake() {
    ins = this;
    m_scorecount = saved::Int("Score", 0, 0, INT_MAX);
}

void CharacterSelection::Start() {
    // The opening state is that of an owned look and is set directly, because the screen starts at
    // index 0.
    SetActive(playbtn, true);
    SetActive(buyBtn, false);
    ShowPricePanel(false);
    m_scorecount = saved::Int("Score", 0, 0, INT_MAX);
    ShowCoins();
    textureNo = 0;
    // Set before the check for an empty list, so that later openings still refresh the coins when
    // there are no looks.
    m_started = true;
    if (PlayerData.empty()) {
        tf::Log::Error("CharacterSelection '", gameObject()->name, "': no looks to show");
        return;
    }
    ApplyLook(PlayerData[0]);
    // The first look is always owned.
    if (!PlayerData[0].PlayerId.empty()) PlayerPrefs::SetInt(PlayerData[0].PlayerId, 1);
}

// A call that comes before Start leaves the whole setup to Start.
void CharacterSelection::OnEnable() {
    // The screen lives in the persistent hub, so its first frame comes once per run. Each later
    // opening reads the coins again (levels add to them) and shows the look again: a level
    // dresses the shared materials in the stored look, and may have granted looks.
    if (!m_started) return;
    m_scorecount = saved::Int("Score", 0, 0, INT_MAX);
    ShowCoins();
    SetPlayer();
}

// --- browsing ------------------------------------------------------------------------------------

void CharacterSelection::NextPlayer() {
    const int count = int(PlayerData.size());
    if (count == 0) return;
    // With three looks, index 2 is followed by 0.
    textureNo = textureNo + 1 >= count ? 0 : textureNo + 1;
    SetPlayer();
}

void CharacterSelection::PreviousPlayer() {
    const int count = int(PlayerData.size());
    if (count == 0) return;
    // With three looks, index 0 steps back to 2.
    textureNo = textureNo - 1 < 0 ? count - 1 : textureNo - 1;
    SetPlayer();
}

void CharacterSelection::SetPlayer() {
    const Playerinfo* look = ShownLook();
    if (!look) return;
    // The look is applied before ownership is checked, so the player sees a look on the model
    // before buying it.
    ApplyLook(*look);
    // A key that was never written reads as 0, which means not owned.
    const bool owned = PlayerPrefs::GetInt(look->PlayerId, 0) == 1;
    SetActive(buyBtn, !owned);
    SetActive(playbtn, owned);
    ShowPricePanel(!owned);
    if (!owned) ui::SetText(Playerprice, std::to_string(look->Price));
}

// --- buying --------------------------------------------------------------------------------------

void CharacterSelection::BuyNow() {
    const Playerinfo* look = ShownLook();
    if (!look) return;
    // The stored total is read again so that the decision, and the subtraction in buy, start from
    // the current coins. An exact match is enough: 500 coins buy a look priced 500.
    m_scorecount = saved::Int("Score", 0, 0, INT_MAX);
    if (m_scorecount >= look->Price) {
        buy();
    } else {
        SetActive(watchVideoPanel, true);
        SetActive(BuyPnl, false);
    }
}

// Expects m_scorecount to be current and to cover the price, which BuyNow establishes before
// calling; this method does not compare them itself. With 1200 coins and a price of 500 it stores
// 700.
void CharacterSelection::buy() {
    const Playerinfo* look = ShownLook();
    if (!look) return;
    SetActive(playbtn, true);
    SetActive(buyBtn, false);
    ShowPricePanel(false);
    SetActive(BuyPnl, false);
    PlayerPrefs::SetInt(look->PlayerId, 1);
    m_scorecount -= look->Price;
    PlayerPrefs::SetInt("Score", m_scorecount);
    // A bought look becomes the chosen one at once, even if the player leaves without pressing
    // play.
    PlayerPrefs::SetInt("setTexture", textureNo);
    ShowCoins();
}

// Declining closes the confirmation but keeps the look on show with its price, so the player can
// still buy it or browse on.
void CharacterSelection::BuyLater() {
    SetActive(BuyPnl, false);
    SetActive(buyBtn, true);
    ShowPricePanel(true);
}

void CharacterSelection::WatchVideo() {
    if (UIManager* hub = UIManager::ins.get()) hub->WatchRewardedVideo(int(WatchVideoType::Coins));
}

void CharacterSelection::ifVideoWatched() {
    // The buy state is restored only if the offer is still open; the coins are granted either way.
    // The purchase is not made automatically, so the player has to confirm it again.
    if (watchVideoPanel && watchVideoPanel->activeSelf()) {
        watchVideoPanel->SetActive(false);
        SetActive(buyBtn, true);
        SetActive(playbtn, false);
        ShowPricePanel(true);
    }
    PlayerPrefs::SetInt("Score", saved::AddCoins(saved::Int("Score", 0, 0, INT_MAX), 1000));
    m_scorecount += 1000;
    ShowCoins();
}

void CharacterSelection::ifVideoNotWatched() {
    // With no offer open there is nothing to undo, and going on would hide the play button of a
    // look that may be owned.
    if (!watchVideoPanel || !watchVideoPanel->activeSelf()) return;
    SetActive(buyBtn, true);
    SetActive(playbtn, false);
    watchVideoPanel->SetActive(false);
    ShowPricePanel(true);
}

// --- leaving -------------------------------------------------------------------------------------

void CharacterSelection::play() {
    // Stored before either route loads a scene, so the level finds the chosen look whether it is
    // reached through the hub or through the tutorial.
    PlayerPrefs::SetInt("setTexture", textureNo);
    if (PlayerPrefs::GetInt("Tutorial", 0) != 0) {
        if (UIManager* hub = UIManager::ins.get()) {
            hub->MM_PlayLevel();
        } else {
            tf::Log::Warning("CharacterSelection: no UI hub; opening the level selection");
            tf::SceneManager::LoadScene("LevelSelection");
        }
        return;
    }
    // The first play goes straight into Career level 1, where the tutorial runs.
    PlayerPrefs::SetInt("CurrentLevel", 0);
    PlayerPrefs::SetInt("LevelType", 0);
    tf::SceneManager::LoadScene("Loading");
}

void CharacterSelection::GotoHome() {
    tf::SceneManager::LoadScene("MainMenu");
}

// --- helpers -------------------------------------------------------------------------------------

const Playerinfo* CharacterSelection::ShownLook() const {
    // The index is a public, reflected field and can be set from outside the browsing methods, so
    // it is checked at each use. Callers stop on null and leave the screen unchanged.
    if (textureNo >= 0 && size_t(textureNo) < PlayerData.size())
        return &PlayerData[size_t(textureNo)];
    tf::Log::Error("CharacterSelection '", gameObject()->name, "': look ", textureNo,
                   " is outside the ", PlayerData.size(), " looks");
    return nullptr;
}

void CharacterSelection::ApplyLook(const Playerinfo& look) const {
    for (const Material_Texture& m : look.SkinsData) m.Apply();
}

// Shows the working copy, not the stored value, so it has to follow each change of m_scorecount.
void CharacterSelection::ShowCoins() {
    ui::SetText(scoretxt, std::to_string(m_scorecount));
}

void CharacterSelection::ShowPricePanel(bool on) const {
    if (tf::GameObject* panel = ui::ParentObject(Playerprice)) panel->SetActive(on);
}

}  // namespace game
