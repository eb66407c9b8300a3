/*
 * Passes the UI's static game-start event on to the listeners bound in EventGameStart, and passes
 * scene calls back to the level controller and the UI. It listens only between OnEnable and
 * OnDisable, and looks both controllers up at each call, as either may be absent.
 */
#include "game/level/HubRelay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeInfo.h"
#include "game/frontend/UIManager.h"
#include "game/level/GameManager.h"

namespace game {

void HubRelay::Reflect(tf::TypeInfo& t) {
    t.Field("EventGameStart", &HubRelay::EventGameStart);
    t.Method("ActivateLevelContent", &HubRelay::ActivateLevelContent);
    t.Method("Pause", &HubRelay::Pause);
}

void HubRelay::OnEnable() {
    UIManager::gameStart.Subscribe(this, &HubRelay::onGameStart);
}

void HubRelay::OnDisable() {
    UIManager::gameStart.Unsubscribe(this, &HubRelay::onGameStart);
}

void HubRelay::onGameStart() {
    EventGameStart.Invoke();
}

void HubRelay::ActivateLevelContent() {
    GameManager* gm = GameManager::ins.get();
    if (!gm) {
        tf::Log::Warning("HubRelay on '", gameObject()->name, "': no level controller");
        return;
    }
    // A null entry (mode or level outside the catalogue) or an unset Level leaves the scene as it
    // is.
    if (Levels* l = gm->CurrentLevel(); l && l->Level) l->Level->SetActive(true);
}

void HubRelay::Pause() {
    if (UIManager* ui = UIManager::ins.get()) ui->Pause();
}

}  // namespace game
