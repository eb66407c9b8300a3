// Registers every component type and enumeration of the game (and only the game's: the engine
// modules register theirs) with the scene layer. Called once at start-up, after the engine
// modules and before any scene is loaded; calling again does nothing.
#pragma once

namespace game {

void RegisterGameTypes();

}  // namespace game
