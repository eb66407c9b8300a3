// Size of the drawing surface in pixels. The window (or the headless run) sets it; cameras,
// the UI layout and hit testing read it. Screen coordinates: origin top-left, X right, Y down.
#pragma once

namespace tf {

class Screen {
public:
    static int width();
    static int height();
    static float aspect() { return height() > 0 ? float(width()) / float(height()) : 1.0f; }
    // Sizes below 1 pixel are raised to 1.
    static void SetSize(int width, int height);

    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;
};

}  // namespace tf
