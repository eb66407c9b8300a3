// The run of `triform --autoplay MODE:LEVEL`: the game as a player starts it, with the autoplay
// bot at the controls, headless at the fixed step as fast as the machine goes, or windowed. It
// ends at the level's result (or after --frames) and prints the bot's AUTOPLAY line.
#pragma once

#include "app/CommandLine.h"

namespace tf::app {

// Frames an autoplay run may take without --frames: half an hour of play at 60 a second.
constexpr long kAutoplayFrameLimit = 30L * 60 * 60;

// Makes a fresh data folder for a run without --data-dir (into `o`); false with a message.
bool PrepareAutoplayFolder(Options& o, std::string* error);
// Removes the fresh folder made by PrepareAutoplayFolder, if any.
void RemoveAutoplayFolder();

// Exit code: 0 with the AUTOPLAY line printed, 1 when the game or the level cannot be reached.
int RunAutoplay(const Options& o);

}  // namespace tf::app
