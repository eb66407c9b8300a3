/*
 * Flash raises the alpha to its peak, Update lowers it to zero, and Show passes each value on to
 * the image.
 */
#include "game/frontend/HitFlash.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void HitFlash::Reflect(tf::TypeInfo& t) {
    t.Field("peakAlpha", &HitFlash::peakAlpha);
    t.Field("fadeTime", &HitFlash::fadeTime);
    t.Method("Flash", &HitFlash::Flash);
}

void HitFlash::Awake() {
    m_image = GetComponent<tf::Image>();
    // The overlay must not catch clicks meant for the controls beneath it.
    if (tf::Image* img = m_image.get()) img->raycastTarget = false;
    Show();
}

void HitFlash::Flash() {
    m_alpha = std::clamp(peakAlpha, 0.f, 1.f);
    Show();
}

void HitFlash::Update() {
    if (m_alpha <= 0) return;
    // A peak of 0.5 and a fade of 0.25 s lose 2 per second; without a fade time the huge rate ends
    // the flash on the next update.
    const float rate = fadeTime > 0 ? peakAlpha / fadeTime : 1e9f;
    m_alpha = std::max(0.f, m_alpha - rate * tf::Time::deltaTime());
    Show();
}

void HitFlash::Show() {
    if (tf::Image* img = m_image.get()) {
        img->color.a = m_alpha;
        img->SetEnabled(m_alpha > 0);
    }
}

}  // namespace game
