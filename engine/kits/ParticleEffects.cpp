/*
 * Measures effects and manages their lifetime. The timing functions read the particle systems of
 * an object, and SpawnEffect and ReleaseTrail use such times to schedule removal, so callers need
 * not track the object afterwards.
 */
#include "engine/kits/ParticleEffects.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace tf {
namespace {

// Visits every particle system of `g` and its descendants, active or not, in hierarchy order.
template <class F>
void ForEachSystem(const GameObject& g, F&& f) {
    for (ParticleSystem* ps : g.GetComponents<ParticleSystem>()) f(*ps);
    const Transform* t = g.transform();
    for (int i = 0; i < t->childCount(); ++i) ForEachSystem(*t->GetChild(i)->gameObject(), f);
}

}  // namespace

float EffectDuration(const GameObject& effect) {
    if (const ParticleSystem* ps = effect.GetComponent<ParticleSystem>()) return ps->duration;
    const Transform* t = effect.transform();
    if (t->childCount() > 0)
        if (const auto* ps = t->GetChild(0)->gameObject()->GetComponent<ParticleSystem>())
            return ps->duration;
    return 0;
}

float EffectFadeTime(const GameObject& effect) {
    float longest = 0;
    ForEachSystem(effect, [&](const ParticleSystem& ps) {
        // A particle born at the very end of the duration still lives its full lifetime: 1 s plus
        // 0.5 s gives 1.5 s.
        longest = std::max(longest, ps.duration + ps.startLifetime);
    });
    return longest;
}

void ReleaseTrail(GameObject& trail, float seconds) {
    // Detached first, so the trail outlives a parent that is destroyed right after this call.
    trail.transform()->SetParent(nullptr, true);
    float fade = 0;
    ForEachSystem(trail, [&](ParticleSystem& ps) {
        ps.Stop();
        // Emission has stopped, so the duration no longer counts, only the longest lifetime.
        fade = std::max(fade, ps.startLifetime);
    });
    Destroy(&trail, seconds < 0 ? fade : seconds);
}

Quaternion UpAlong(const Vector3& normal) {
    const float len = glm::length(normal);
    if (len < 1e-6f) return Quaternion(1, 0, 0, 0);
    const Vector3 n = normal / len;
    const float d = glm::dot(math::kUp, n);
    if (d > 0.99999f) return Quaternion(1, 0, 0, 0);
    // Exactly opposite vectors have a zero cross product and 1 + d is zero too, so no axis could
    // be derived below; any horizontal axis serves for the half turn.
    if (d < -0.99999f) return math::AngleAxis(180, math::kRight);
    // Normalising (1 + d, cross) gives the rotation without trigonometry. For a normal along +X, d
    // is 0 and the cross product is -Z, which makes a quarter turn about -Z.
    return glm::normalize(Quaternion(1 + d, glm::cross(math::kUp, n)));
}

GameObject* SpawnEffect(const GameObject* effect, const Vector3& position,
                        const Quaternion& rotation, float seconds, Transform* parent) {
    if (!effect) return nullptr;
    GameObject* copy = InstantiatePooled(effect, position, rotation, parent);
    if (!copy) return nullptr;
    // The source may be kept inactive as a template, so the copy is switched on here.
    if (!copy->activeSelf()) copy->SetActive(true);
    if (seconds < 0)
        Destroy(copy, EffectFadeTime(*copy));
    else if (seconds > 0)
        Destroy(copy, seconds);
    return copy;
}

}  // namespace tf
