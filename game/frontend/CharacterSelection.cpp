#include "game/frontend/CharacterSelection.h"

#include "engine/core/GameObject.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/TypeInfo.h"
#include "game/frontend/UiText.h"

namespace game {

void CharacterSelection::Reflect(tf::TypeInfo& t) {
    t.Field("buyBtn", &CharacterSelection::buyBtn);
    t.Field("BuyPnl", &CharacterSelection::BuyPnl);
    t.Field("playbtn", &CharacterSelection::playbtn);
    t.Field("watchVideoPanel", &CharacterSelection::watchVideoPanel);
    t.Field("scoretxt", &CharacterSelection::scoretxt);
    t.Field("Playerprice", &CharacterSelection::Playerprice);
    t.Field("textureNo", &CharacterSelection::textureNo);
    t.Method("ifVideoWatched", &CharacterSelection::ifVideoWatched);
}

void CharacterSelection::Awake() {
    ins = this;
    m_scorecount = tf::PlayerPrefs::GetInt("Score", 0);
}

void CharacterSelection::ifVideoWatched() {
    if (watchVideoPanel && watchVideoPanel->activeSelf()) {
        watchVideoPanel->SetActive(false);
        if (buyBtn) buyBtn->SetActive(true);
        if (playbtn) playbtn->SetActive(false);
        if (tf::GameObject* pricePanel = ui::ParentObject(Playerprice)) pricePanel->SetActive(true);
    }
    tf::PlayerPrefs::SetInt("Score", tf::PlayerPrefs::GetInt("Score", 0) + 1000);
    m_scorecount += 1000;
    ui::SetText(scoretxt, std::to_string(m_scorecount));
}

}  // namespace game
