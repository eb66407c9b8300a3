// Makes the audio components known to scene data. Once per process; calling again does nothing.
#pragma once

namespace tf {

void RegisterAudioTypes();

}  // namespace tf
