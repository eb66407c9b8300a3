// Advances every enabled Animator and Animation of the world at step 7 of the frame (after the
// timed routines, before LateUpdate), in the order they were enabled. Installed on demand by the
// first animator that is enabled.
#pragma once

#include <vector>

#include "engine/core/World.h"

namespace tf {

class Animator;
class Animation;

class AnimationSystem final : public WorldSystem {
public:
    static AnimationSystem* Find();
    static AnimationSystem& Install(World& world);

    void Add(Animator* a);
    void Remove(Animator* a);
    void Add(Animation* a);
    void Remove(Animation* a);

    void OnAnimate(World& world, float dt) override;

private:
    std::vector<Ref<Behaviour>> m_players;
};

}  // namespace tf
