/*
 * Routes taps that scripted input makes by object path to the world's event system and hands back
 * its result.
 */
#include "engine/kits/ScriptedTaps.h"

#include <string>

#include "engine/input/InputSystem.h"
#include "engine/ui/EventSystem.h"

namespace tf {

void ConnectScriptedTaps(World& world) {
    EventSystem* events = &EventSystem::Install(world);
    InputSystem::Install(world).scripted().SetTapHandler(
        [events](const std::string& path) { return events->TapPath(path); });
}

}  // namespace tf
