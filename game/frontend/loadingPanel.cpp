/*
 * Resets the time scale, then schedules its own object's removal, once, in Start.
 */
#include "game/frontend/loadingPanel.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace game {

void loadingPanel::Start() {
    tf::Time::SetTimeScale(1);
    tf::Destroy(gameObject(), kLifetime);
}

}  // namespace game
