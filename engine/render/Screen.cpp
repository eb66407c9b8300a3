/*
 * Keeps the surface size in two process-wide integers, starting at 1920 by 1080, with no locking
 * around them.
 */
#include "engine/render/Screen.h"

namespace tf {
namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
}  // namespace

int Screen::width() {
    return g_width;
}
int Screen::height() {
    return g_height;
}

void Screen::SetSize(int width, int height) {
    g_width = width < 1 ? 1 : width;
    g_height = height < 1 ? 1 : height;
}

}  // namespace tf
