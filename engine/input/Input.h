// Game code's view of the touch-control layer: named axes (-1..1), named buttons and emulated key
// codes, each held / pressed this frame / released this frame. Reads the current world's
// InputSystem; without one everything reads as neutral.
#pragma once

#include <string>

namespace tf {

class Input {
public:
    static float GetAxis(const std::string& name);
    // No smoothing is applied anywhere, so the raw value is the value.
    static float GetAxisRaw(const std::string& name) { return GetAxis(name); }
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);
    static bool GetKey(int keyCode);
    static bool GetKeyDown(int keyCode);
    static bool GetKeyUp(int keyCode);
    static bool anyKey();
};

}  // namespace tf
