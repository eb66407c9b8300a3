// What the runtime holds at a moment, by name: the world's objects, behaviours and routines,
// physics colliders and bodies, navigation agents, audio sources and voices, the registries the
// systems walk each frame, the subscribers of the static events, and the textures and meshes
// alive. Two snapshots taken at the same point of the scene flow (the main menu, say) must agree:
// anything left behind by a scene that went shows as a difference.
#pragma once

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundEffects.h"
#include "engine/core/World.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/nav/NavAgentSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/AppEvents.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdsSequence.h"
#include "game/frontend/UIManager.h"
#include "game/level/GameManager.h"

namespace triform::e2e {

using Counts = std::map<std::string, long>;

// What lives in the scenes: at one point of the flow it is the same every time.
inline Counts SceneCounts(const tf::World& world) {
    Counts c;
    const tf::WorldStats w = world.stats();
    c["objects"] = long(w.objects);
    c["routines"] = long(w.routines);
    // The behaviours on the world's objects; the world's list of awoken ones must hold those
    // awoken among them and nothing else.
    long behaviours = 0, awoken = 0, sources = 0;
    for (const tf::GameObject* g : world.objects()) {
        for (const auto& comp : g->components())
            if (const auto* b = dynamic_cast<const tf::Behaviour*>(comp.get())) {
                ++behaviours;
                awoken += b->awoken() && !g->isTemplate();
            }
        if (!g->isTemplate() && g->GetComponent<tf::AudioSource>()) ++sources;
    }
    c["behaviours"] = behaviours;
    c["awoken behaviours not on an object"] = long(w.behaviours) - awoken;
    c["audio sources"] = sources;
    if (auto* p = world.GetSystem<tf::PhysicsWorld>()) {
        const tf::PhysicsStats s = p->stats();
        c["physics colliders"] = s.colliders;
        c["physics bodies"] = s.bodies;
    }
    if (auto* n = world.GetSystem<tf::NavAgentSystem>()) {
        c["nav agents"] = n->agentCount();
        c["nav requests waiting"] = n->pendingRequests();
    }
    if (auto* a = world.GetSystem<tf::AudioSystem>()) c["audio voices"] = long(a->voiceCount());
    c["canvases"] = long(tf::Canvas::all().size());
    c["mesh renderers"] = long(tf::MeshRenderer::all().size());
    c["particle systems"] = long(tf::ParticleSystem::all().size());
    c["cameras"] = long(tf::Camera::allCameras().size());
    c["minimap markers"] = long(tf::MinimapMarker::registered().size());
    c["sceneLoaded subscribers"] = long(tf::SceneManager::sceneLoaded.count());
    c["sceneUnloaded subscribers"] = long(tf::SceneManager::sceneUnloaded.count());
    c["loadRequested subscribers"] = long(tf::SceneManager::loadRequested.count());
    c["clickSound subscribers"] = long(tf::Button::clickSound.count());
    c["pause request subscribers"] = long(tf::AppEvents::onPauseRequested.count());
    c["focus subscribers"] = long(tf::AppEvents::onFocusChanged.count());
    c["gameStart subscribers"] = long(game::UIManager::gameStart.count());
    c["pause subscribers"] = long(game::UIManager::pause.count());
    c["resume subscribers"] = long(game::UIManager::resume.count());
    c["coin4x subscribers"] = long(game::UIManager::coin4x.count());
    c["new skin subscribers"] = long(game::UIManager::GetnewSkin.count());
    c["video coin subscribers"] = long(game::UIManager::watchVideoCoin.count());
    c["sound effects subscribers"] = long(tf::SoundEffects::created.count());
    c["attack disabled subscribers"] = long(game::GameManager::OnAttackDisabled.count());
    c["rewarded completed subscribers"] =
        long(game::AdsSequence::onRewardedVideoAdCompletedEvent.count());
    c["rewarded closed subscribers"] =
        long(game::AdsSequence::onRewardedVideoAdClosedEvent.count());
    return c;
}

// What the asset caches hold: it grows while new content is first met, then stays.
inline Counts CacheCounts() {
    return {{"textures", tf::Texture::LiveCount()}, {"meshes", tf::Mesh::LiveCount()}};
}

// "name: was -> now" for every count that differs, but those named in `ignored`; empty when
// they agree.
inline std::string Differences(const Counts& was, const Counts& now,
                               const std::set<std::string>& ignored = {}) {
    std::ostringstream out;
    for (const auto& [name, n] : now) {
        if (ignored.count(name)) continue;
        const auto it = was.find(name);
        const long before = it == was.end() ? 0 : it->second;
        if (before != n) out << name << ": " << before << " -> " << n << "; ";
    }
    for (const auto& [name, n] : was)
        if (!now.count(name) && !ignored.count(name)) out << name << ": " << n << " -> gone; ";
    return out.str();
}

}  // namespace triform::e2e
