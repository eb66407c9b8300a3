// Registers every component type, record and enumeration of the game with the scene layer.
// Called once at start-up, before any scene is loaded.
#pragma once

namespace game {

void RegisterGameTypes();

}  // namespace game
