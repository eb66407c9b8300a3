// The game's version: the commit it was built from (read at build time), "+dirty" when the
// tree had changes, or a fallback when the build had no repository. Recordings carry it, and a
// recording plays only on the version that made it.
#pragma once

namespace tf::app {

const char* GameVersion();

}  // namespace tf::app
