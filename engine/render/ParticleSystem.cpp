/*
 * Emits, moves and retires particles, driven from Update through Simulate. Each step ages the live
 * particles and drops the dead before it emits, so new ones stay at age 0 until the next step.
 * Play resets the cycle clock, emission carry and burst index, which Simulate then advances
 * together.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace tf {

float ParticleSystem::NextRandom() {
    // Xorshift never leaves 0, so 0 can mark an unseeded state and `| 1u` keeps the derived seed
    // nonzero. Changing `seed` after the first draw has no effect.
    if (m_rng == 0) m_rng = seed ? seed : (uint32_t(GetInstanceID() * 2654435761u) | 1u);
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    // 24 bits fit a float exactly, so the result can be 0 but never 1.
    return float(m_rng & 0xFFFFFF) / float(0x1000000);
}

void ParticleSystem::Play() {
    // Does nothing while still emitting; once a cycle is done, it restarts even if old particles
    // are alive.
    if (m_playing && !m_cycleDone) return;
    m_playing = true;
    m_cycleDone = false;
    m_time = 0;
    m_emitCarry = 0;
    m_nextBurst = 0;
}

void ParticleSystem::Stop(bool clear) {
    m_playing = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    m_particles.clear();
}

void ParticleSystem::Emit(int count) {
    // The excess is dropped, not postponed: with 995 of 1000 alive, Emit(10) spawns 5.
    count = std::min(count, maxParticles - int(m_particles.size()));
    if (count <= 0) return;
    const Transform* t = transform();
    const Vector3 origin = t->position();
    const Quaternion q = t->rotation();
    const float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * math::kDeg2Rad);
    for (int i = 0; i < count; ++i) Spawn(origin, q, cosMax);
}

// Equal height bands of a sphere have equal area, so an even z spreads directions evenly over the
// cone: a coneAngle of 25 draws z from about 0.906 up, 180 from -1.
void ParticleSystem::Spawn(const Vector3& origin, const Quaternion& q, float cosMax) {
    Particle p;
    // Direction inside the cone around forward.
    float z = cosMax + (1 - cosMax) * NextRandom();
    float phi = 6.2831853f * NextRandom();
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    Vector3 local(r * std::cos(phi), r * std::sin(phi), z);
    p.position = origin;
    if (shapeRadius > 0) {
        // Without the square root, particles would crowd the disc's centre.
        float rr = shapeRadius * std::sqrt(NextRandom()), a = 6.2831853f * NextRandom();
        p.position += q * Vector3(rr * std::cos(a), rr * std::sin(a), 0);
    }
    p.velocity = q * local * startSpeed;
    // The floor keeps age / lifetime in Simulate from dividing by zero.
    p.lifetime = std::max(1e-3f, startLifetime);
    p.size = startSize;
    p.color = startColor;
    m_particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move the live particles.
    const Vector3 gravity(0, -9.81f * gravityModifier, 0);
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        p.color = {startColor.r + (endColor.r - startColor.r) * t,
                   startColor.g + (endColor.g - startColor.g) * t,
                   startColor.b + (endColor.b - startColor.b) * t,
                   startColor.a + (endColor.a - startColor.a) * t};
        p.size = startSize * (1 + (endSizeMultiplier - 1) * t);
    }
    // Particles of one system die in the order they were born, so the dead are mostly a prefix:
    // one block move for them, then the general removal (a plain scan when none is left).
    auto dead = [](const Particle& p) { return p.age >= p.lifetime; };
    auto firstAlive = std::find_if_not(m_particles.begin(), m_particles.end(), dead);
    m_particles.erase(m_particles.begin(), firstAlive);
    std::erase_if(m_particles, dead);

    if (m_playing && !m_cycleDone) {
        const float cycle = std::max(1e-3f, duration);
        float remaining = dt;
        // A long step may cross the end of a cycle: emit cycle by cycle.
        while (remaining > 0 && !m_cycleDone) {
            // With duration 5, m_time 4.9 and dt 0.3, a looping system takes a step of 0.1, wraps
            // to 0, then takes 0.2.
            float step = std::min(remaining, cycle - m_time);
            m_time += step;
            remaining -= step;
            // The fraction carries over: at rate 10 and steps of 0.016 s, the seventh reaches
            // 1.12, emits one and keeps 0.12.
            m_emitCarry += emissionRate * step;
            int n = int(m_emitCarry);
            m_emitCarry -= float(n);
            Emit(n);
            while (m_nextBurst < bursts.size() && bursts[m_nextBurst].time <= m_time) {
                Emit(bursts[m_nextBurst++].count);
            }
            if (m_time >= cycle) {
                if (loop) {
                    m_time = 0;
                    m_nextBurst = 0;
                    if (step <= 0) break;
                } else {
                    m_cycleDone = true;
                }
            }
        }
    }
    if (m_playing && m_cycleDone && m_particles.empty()) m_playing = false;
}

void ParticleSystem::OnEnable() {
    s_registry.Add(this, m_slot);
    // Simulate stops at the first burst that is not yet due, so an unsorted list would hold back
    // earlier ones behind it.
    std::sort(bursts.begin(), bursts.end(),
              [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
}

// Auto-play waits for the first frame, so that code setting fields after AddComponent is heard.
void ParticleSystem::Start() {
    if (playOnAwake && !m_autoPlayed) {
        // Not cleared by Stop or OnDisable, so auto-play happens at most once.
        m_autoPlayed = true;
        Play();
    }
}

void ParticleSystem::OnDisable() {
    s_registry.Remove(m_slot);
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}

}  // namespace tf
