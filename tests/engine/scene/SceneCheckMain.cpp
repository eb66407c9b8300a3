// Runs the content check on the directory given, as CI does.
#include <cstdio>

#include "engine/scene/SceneCheck.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CONTENT_DIR\n", argv[0]);
        return 2;
    }
    return tf::RunSceneCheck(argv[1]);
}
