// `triform replay FILE`: plays a recorded session frame for frame, from a fresh data folder
// holding the saved values it began with, in a window or headless (with --screenshot, the last
// frame is rendered offscreen). Refuses, before anything starts, a recording of another version.
#pragma once

#include <string>
#include <vector>

namespace tf::app {

// `args`: the subcommand's words, "replay" first. The process exit code: 0 played, 1 the
// recording cannot be played here (another version, a run error), 2 bad command line or file.
int RunReplayCommand(const std::vector<std::string>& args);

}  // namespace tf::app
