// Billboard particles: emission over time and in bursts, start lifetime / speed / size / colour,
// colour and size over life, gravity, additive or alpha blending. Simulated in Update with game
// time, so it behaves the same headless; the renderer draws every live particle as a quad facing
// the camera. Particles live in world space (a moving emitter leaves a trail).
//
// Playing: from Play() (or the first frame after it is enabled, with playOnAwake) until Stop(), or
// for a system that does not loop until its duration is over and its last particle has died. Stop()
// ends emission at once and lets live particles finish; Stop(true) also clears them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Registry.h"

namespace tf {

class TypeInfo;

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 10;
    static void Reflect(TypeInfo& t);
};

struct Particle {
    Vector3 position{0, 0, 0};
    Vector3 velocity{0, 0, 0};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color{1, 1, 1, 1};  // current, after colour over life
};

class ParticleSystem final : public Behaviour {
    TF_COMPONENT(ParticleSystem)
public:
    static void Reflect(TypeInfo& t);
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 1;
    float startSpeed = 5;
    float startSize = 0.5f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};   // colour over life: startColor -> endColor
    float endSizeMultiplier = 1;  // size over life: startSize -> startSize * this
    float emissionRate = 10;      // particles per second
    std::vector<ParticleBurst> bursts;
    float coneAngle = 25;       // degrees around the object's forward axis; 180: sphere
    float shapeRadius = 0;      // emit from a disc of this radius
    float gravityModifier = 0;  // times 9.81 m/s^2 downwards
    int maxParticles = 1000;
    BlendMode blend = BlendMode::Additive;
    uint32_t seed = 0;  // 0: from the object's identity

    void Play();
    void Stop(bool clear = false);
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_playing && !m_cycleDone; }
    int particleCount() const { return int(m_particles.size()); }
    const std::vector<Particle>& particles() const { return m_particles; }
    float time() const { return m_time; }

    // Advances by dt seconds (Update does this with game time).
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    static const std::vector<ParticleSystem*>& all() { return s_registry.items(); }

private:
    float NextRandom();  // 0..1
    // One particle from the emitter's pose, taken once per emission.
    void Spawn(const Vector3& origin, const Quaternion& rotation, float cosMax);

    static inline Registry<ParticleSystem> s_registry;
    int64_t m_slot = -1;
    std::vector<Particle> m_particles;
    bool m_playing = false;
    bool m_cycleDone = false;
    bool m_autoPlayed = false;
    float m_time = 0;
    float m_emitCarry = 0;
    size_t m_nextBurst = 0;
    uint32_t m_rng = 0;
};

}  // namespace tf
