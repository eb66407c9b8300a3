// The HUD's hurt feedback: a full-screen red image that flashes up when `Flash` is called (the
// player forms' hits are bound to it) and fades out over `fadeTime` seconds of game time. It
// never takes a touch.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/Image.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class HitFlash : public tf::Behaviour {
    TF_COMPONENT(HitFlash)
public:
    float peakAlpha = 0.25f;  // opacity right after a hit: a tint, the fight stays visible
    float fadeTime = 0.4f;    // seconds from the peak to clear

    void Awake() override;
    void Update() override;

    void Flash();
    // The flash's opacity now.
    float alpha() const { return m_alpha; }

    static void Reflect(tf::TypeInfo& t);

private:
    void Show();
    tf::Ref<tf::Image> m_image;
    float m_alpha = 0;
};

}  // namespace game
