// The hum of a driven vehicle's engine: a looping audio source on this object whose pitch and
// volume rise with the speed of the VehicleDriver above it, from idle at a standstill to full at
// the driver's top speed.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/kits/VehicleDriver.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class EngineSound : public tf::Behaviour {
    TF_COMPONENT(EngineSound)
public:
    float idlePitch = 0.7f;   // pitch standing still
    float topPitch = 1.6f;    // pitch at the driver's top speed
    float idleVolume = 0.3f;  // volume standing still
    float topVolume = 0.9f;   // volume at the driver's top speed

    void Awake() override;
    void Update() override;

    // 0 standing still .. 1 at the top speed (either way).
    float load() const { return m_load; }

    static void Reflect(tf::TypeInfo& t);

private:
    tf::Ref<tf::VehicleDriver> m_driver;
    tf::Ref<tf::AudioSource> m_source;
    float m_load = 0;
};

}  // namespace game
