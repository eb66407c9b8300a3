/*
 * Returns the version text defined by the generated header.
 */
#include "app/GameVersion.h"

#include "GameVersion.generated.h"

namespace tf::app {

const char* GameVersion() {
    return TRIFORM_GAME_VERSION;
}

}  // namespace tf::app
