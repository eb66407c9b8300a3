// The game's sound recipes: each builds one effect or music loop from the DSP blocks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/synth/Dsp.h"

namespace synth {

struct Recipe {
    std::string name;  // file name without ".wav"
    std::function<Buffer()> make;
};

const std::vector<Recipe>& Effects();
Buffer MenuMusic();
Buffer PlayMusic();

}  // namespace synth
