// The sound-effect player: a list of named effects (clip, volume, pitch) that any code plays by
// name, in 2D, at a world position, or at a position that then moves with a transform. The most
// recently enabled player is the current one (`SoundEffects::current()`), the access point that
// game code uses; `created` tells code that keeps its own handle of a newly made player.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/StaticEvent.h"

namespace tf {

class TypeInfo;

struct SoundEffect {
    std::string name;
    std::string clipName;  // asset name for AudioAssets; or `clip` set in code
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    static void Reflect(TypeInfo& t);
};

class SoundEffects final : public Behaviour {
    TF_COMPONENT(SoundEffects)
public:
    static void Reflect(TypeInfo& t);
    std::vector<SoundEffect> effects;
    std::string outputGroup = "Sound";
    float minDistance = 5;
    float maxDistance = 200;

    static SoundEffects* current();
    // Raised by every player when it is created (awoken).
    static inline StaticEvent<SoundEffects&> created;

    // False (with one warning per name) when no effect has that name or its clip is missing.
    bool Play(const std::string& name);
    bool PlayAt(const std::string& name, const Vector3& position);
    // Starts at `position` and then keeps its offset to `parent` while the parent lives.
    bool PlayAttached(const std::string& name, const Vector3& position, Transform* parent);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool Start(const std::string& name, bool spatial, const Vector3& position, Transform* parent);
    std::unordered_set<std::string> m_warned;
};

}  // namespace tf
