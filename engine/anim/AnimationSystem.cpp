/*
 * Keeps one list of enabled players, Animators and Animations alike, and advances them each frame
 * in the order they were added. Remove only empties a slot, and OnAnimate drops empty slots before
 * its pass, so event handlers may enable or disable players in the middle of it.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"

namespace tf {
namespace {

// A player added twice keeps its first place and is advanced once per frame.
void AddOnce(std::vector<Ref<Behaviour>>& list, Behaviour* b) {
    for (auto& r : list)
        if (r.get() == b) return;
    list.emplace_back(b);
}

void RemoveFrom(std::vector<Ref<Behaviour>>& list, Behaviour* b) {
    for (auto& r : list)
        if (r.get() == b) r.reset();  // compacted on the next pass, so iteration stays valid
}

}  // namespace

AnimationSystem* AnimationSystem::Find() {
    return World::HasCurrent() ? World::Current().GetSystem<AnimationSystem>() : nullptr;
}

AnimationSystem& AnimationSystem::Install(World& world) {
    if (auto* s = world.GetSystem<AnimationSystem>()) return *s;
    return world.AddSystem<AnimationSystem>();
}

void AnimationSystem::Add(Animator* a) {
    AddOnce(m_players, a);
}
void AnimationSystem::Remove(Animator* a) {
    RemoveFrom(m_players, a);
}
void AnimationSystem::Add(Animation* a) {
    AddOnce(m_players, a);
}
void AnimationSystem::Remove(Animation* a) {
    RemoveFrom(m_players, a);
}

void AnimationSystem::OnAnimate(World&, float dt) {
    std::erase_if(m_players, [](const Ref<Behaviour>& r) { return !r; });
    // Players enabled by an event during this pass start with the next frame.
    const size_t n = m_players.size();
    // Uses an index because a handler may append to m_players and move its storage, which would
    // invalidate iterators.
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = m_players[i].get();
        if (!b || !b->isActiveAndEnabled()) continue;
        if (auto* a = dynamic_cast<Animator*>(b))
            a->Advance(dt);
        else if (auto* l = dynamic_cast<Animation*>(b))
            l->Advance(dt);
    }
}

}  // namespace tf
