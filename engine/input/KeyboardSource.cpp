/*
 * Gathers key and mouse events between samples and turns them into axes, buttons and key codes
 * when sampled. Key events feed a held set and a tapped set; a sample reads both but clears only
 * the tapped one. Mouse motion is summed and reset by each sample, so a second sample with no new
 * events reports no motion.
 */
#include "engine/input/KeyboardSource.h"

#include <SDL_keycode.h>

#include <algorithm>

#include "engine/input/KeyCodes.h"

namespace tf {
namespace {

bool Has(const std::unordered_set<int>& held, const std::unordered_set<int>& tapped, int key) {
    return held.count(key) || tapped.count(key);
}

}  // namespace

void KeyboardSource::OnKey(int sdlKeycode, bool down) {
    int key = sdlKeycode;
    if (key >= 'A' && key <= 'Z') key = KeyCode::Letter(char(key));
    if (down) {
        // Key repeat sends further downs for a held key; only the first one inserts, so repeats do
        // not mark a new tap.
        if (m_held.insert(key).second) m_tapped.insert(key);
    } else {
        m_held.erase(key);
    }
}

void KeyboardSource::ReleaseAll() {
    m_held.clear();
    m_tapped.clear();
}

void KeyboardSource::Sample(const InputClock&, InputFrame& out) {
    auto down = [&](int key) { return Has(m_held, m_tapped, key); };
    const float right = (down(SDLK_RIGHT) || down(SDLK_d)) ? 1.f : 0.f;
    const float left = (down(SDLK_LEFT) || down(SDLK_a)) ? 1.f : 0.f;
    const float up = (down(SDLK_UP) || down(SDLK_w)) ? 1.f : 0.f;
    const float back = (down(SDLK_DOWN) || down(SDLK_s)) ? 1.f : 0.f;
    if (right - left != 0) out.SetAxis("Horizontal", right - left);
    if (up - back != 0) out.SetAxis("Vertical", up - back);
    if (down(SDLK_SPACE)) {
        out.SetAxis("Jump", 1);
        out.buttons.insert("Jump");
        out.buttons.insert("Handbrake");  // the vehicle's; the walking forms jump
    }
    if (down(SDLK_LSHIFT) || down(SDLK_RSHIFT)) out.buttons.insert("Sprint");
    // SDL codes for arrows and Shift lie above 127, so they act only through the axes and
    // "Sprint".
    for (int k : m_held)
        if (KeyCode::IsValid(k)) out.keys.insert(k);
    for (int k : m_tapped)
        if (KeyCode::IsValid(k)) out.keys.insert(k);
    m_tapped.clear();
}

void MouseSource::OnMotion(float dx, float dy) {
    m_dx += dx;
    m_dy += dy;
}

void MouseSource::Sample(const InputClock&, InputFrame& out) {
    if (m_dx != 0) out.SetAxis("Mouse X", std::clamp(m_dx * sensitivity, -1.f, 1.f));
    // At sensitivity 0.05, moving 30 pixels down gives -1.5, clamped to -1.
    if (m_dy != 0) out.SetAxis("Mouse Y", std::clamp(-m_dy * sensitivity, -1.f, 1.f));
    m_dx = m_dy = 0;
}

}  // namespace tf
