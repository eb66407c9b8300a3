/*
 * Finds its driver and audio source once in Awake, then each frame turns the driver's speed into a
 * load from 0 to 1 and blends pitch and volume by it. If either is missing, Update does nothing.
 */
#include "game/player/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void EngineSound::Reflect(tf::TypeInfo& t) {
    t.Field("idlePitch", &EngineSound::idlePitch);
    t.Field("topPitch", &EngineSound::topPitch);
    t.Field("idleVolume", &EngineSound::idleVolume);
    t.Field("topVolume", &EngineSound::topVolume);
}

void EngineSound::Awake() {
    m_driver = gameObject()->GetComponentInParent<tf::VehicleDriver>();
    m_source = GetComponent<tf::AudioSource>();
    if (!m_driver || !m_source)
        tf::Log::Warning("EngineSound on '", gameObject()->name,
                         "': needs an AudioSource beside it and a VehicleDriver above it");
}

void EngineSound::Update() {
    const tf::VehicleDriver* driver = m_driver.get();
    tf::AudioSource* source = m_source.get();
    if (!driver || !source) return;
    // The floor of 0.1 keeps the division below valid for a driver whose top speed is 0.
    const float top = std::max(0.1f, driver->maxSpeed);
    // Reversing counts like driving forward. With the default settings, half the top speed gives
    // load 0.5, pitch 1.15 and volume 0.6.
    m_load = std::clamp(std::abs(driver->forwardSpeed()) / top, 0.f, 1.f);
    source->pitch = idlePitch + (topPitch - idlePitch) * m_load;
    source->volume = idleVolume + (topVolume - idleVolume) * m_load;
}

}  // namespace game
