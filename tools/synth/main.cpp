// synth: writes the game's generated sounds (effects and music loops) as 16-bit mono 22050 Hz
// WAV files into a folder (default: the source tree's content/audio). Deterministic: the same
// build writes byte-identical files.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/synth/Sounds.h"

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : SYNTH_DEFAULT_OUT;
    if (dir == "--help" || dir == "-h") {
        std::printf("usage: synth [OUTPUT_DIR]\n");
        return 0;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "synth: cannot create '%s': %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    std::vector<synth::Recipe> all = synth::Effects();
    all.push_back({"music_menu", synth::MenuMusic});
    all.push_back({"music_play", synth::PlayMusic});
    size_t total = 0;
    for (const auto& r : all) {
        synth::Buffer b = r.make();
        std::string error;
        const std::string path = dir + "/" + r.name + ".wav";
        if (!synth::WriteWav16(path, b.s, &error)) {
            std::fprintf(stderr, "synth: %s\n", error.c_str());
            return 1;
        }
        total += 44 + b.s.size() * 2;
        std::printf("%-12s %6.2f s\n", r.name.c_str(), double(b.s.size()) / synth::kRate);
    }
    std::printf("%zu files, %.1f KB\n", all.size(), double(total) / 1024);
    return 0;
}
