// Lets scripted input tap UI elements by object path through the world's event system
// (installing the input and event systems if the world has none).
#pragma once

namespace tf {

class World;

void ConnectScriptedTaps(World& world);

}  // namespace tf
