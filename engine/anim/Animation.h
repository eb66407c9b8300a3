// Legacy Animation: a list of named clips on an object, one played at a time by name. The clip
// animates the object's descendants and delivers its events like an Animator's clips do.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayback.h"
#include "engine/core/Behaviour.h"

namespace tf {

class TypeInfo;

class Animation final : public Behaviour {
    TF_COMPONENT(Animation)
public:
    static void Reflect(TypeInfo& t);
    std::vector<std::string> clips;  // asset names; a clip is played by its clip name
    std::string clip;                // default clip, played on enable when playAutomatically
    bool playAutomatically = true;
    float speed = 1;

    Animation() = default;
    Animation(const Animation& o) : Behaviour(o) { *this = o; }
    // Copies settings only; the copy is not playing.
    // Its copy assignment keeps run-time state: recycled copies are not made of it.
    bool Recyclable() const override { return false; }
    Animation& operator=(const Animation& o);

    // Adds a clip built in code (or loaded elsewhere) under its name.
    void AddClip(std::shared_ptr<const AnimationClip> c);
    // Starts the named clip from its beginning; false (with a warning) if there is none.
    bool Play(const std::string& name);
    bool Play();  // the default clip
    void Stop();
    // A looping clip plays until stopped; a clip played once until its end.
    bool isPlaying() const { return m_playing != nullptr; }
    bool IsPlaying(const std::string& name) const;
    float time() const { return float(m_time); }

    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    const AnimationClip* FindClip(const std::string& name);
    // "<kind> on '<object>'" for messages; made again only when the object's name changes, so
    // playing allocates nothing for it per frame.
    const std::string& Owner() const;
    mutable std::string m_owner, m_ownerName;

    std::vector<std::shared_ptr<const AnimationClip>> m_loaded;
    bool m_loadedAll = false;
    const AnimationClip* m_playing = nullptr;
    double m_time = 0;
    bool m_fresh = false;
    unsigned m_serial = 0;
    ClipBindings m_bindings;
    Pose m_pose;
    std::unordered_set<std::string> m_warned;
};

}  // namespace tf
