// The gameplay scene's side of the persistent UI hub. The hub's template cannot name objects of
// a scene, so what the hub's game start must switch on in the scene is bound here, and the
// scene's own HUD buttons reach the hub's handlers through this component.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

namespace tf {
class TypeInfo;
}

namespace game {

class HubRelay : public tf::Behaviour {
    TF_COMPONENT(HubRelay)
public:
    // Raised whenever the hub raises its static game start (a level start with or without an
    // instruction panel), after the subscribers that came before this component.
    tf::EventList EventGameStart;

    void OnEnable() override;
    void OnDisable() override;

    // Activates the level controller's current level content; a level started without an
    // instruction gets it this way.
    void ActivateLevelContent();
    // The hub's pause, for a pause button of the scene's HUD.
    void Pause();

    static void Reflect(tf::TypeInfo& t);

private:
    void onGameStart();
};

}  // namespace game
