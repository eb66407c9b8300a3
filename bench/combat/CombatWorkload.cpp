#include "bench/combat/CombatWorkload.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/kits/ParticleEffects.h"
#include "engine/kits/Projectile.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/ContentRoot.h"
#include "engine/scene/SceneManager.h"
#include "game/combat/DamageController.h"
#include "game/combat/ProjectileController.h"

namespace tf::bench {
namespace {

constexpr const char* kSceneName = "CombatBench";
constexpr const char* kScenePath = "scenes/CombatBench.json";

// Marks a shot with its lane and reports the shot's end. Copied with the shot, so the lane
// set on the template before a Shoot is the lane of that shot.
class BenchLane : public Behaviour {
    TF_COMPONENT(BenchLane)
public:
    int lane = -1;
    CombatWorkload* owner = nullptr;
    void OnDestroy() override {
        if (owner && lane >= 0) owner->Ended(lane);
    }
};

// The shipped content with one scene more: the benchmark's scene, holding only the gameplay
// scene's combat templates.
class BenchContent final : public ContentSource {
public:
    BenchContent(std::shared_ptr<ContentSource> base, std::string scene)
        : m_base(std::move(base)), m_scene(std::move(scene)) {}
    bool Read(const std::string& relPath, std::string& out, std::string& error) const override {
        if (relPath != kScenePath) return m_base->Read(relPath, out, error);
        out = m_scene;
        return true;
    }
    bool Exists(const std::string& relPath) const override {
        return relPath == kScenePath || m_base->Exists(relPath);
    }
    std::vector<std::string> List(const std::string& folder,
                                  const std::string& extension) const override {
        return m_base->List(folder, extension);
    }
    std::string DisplayPath(const std::string& relPath) const override {
        return relPath == kScenePath ? "bench/" + relPath : m_base->DisplayPath(relPath);
    }

private:
    std::shared_ptr<ContentSource> m_base;
    std::string m_scene;
};

// A reference from the cut-out templates to another root of the gameplay scene ("/City") would
// dangle in a file that holds only the templates: such (optional) references become null.
void DropReferencesOutside(nlohmann::json& node, const std::string& keptRoot) {
    if (node.is_object() || node.is_array()) {
        for (auto& child : node) DropReferencesOutside(child, keptRoot);
        return;
    }
    if (!node.is_string()) return;
    const std::string& ref = node.get_ref<const std::string&>();
    if (ref.size() < 2 || ref[0] != '/') return;
    const std::string root = ref.substr(1, ref.find('/', 1) - 1);
    if (root != keptRoot) node = nullptr;
}

// {"objects": [CombatTemplates]} cut out of the shipped gameplay scene.
bool CombatTemplatesScene(const ContentSource& content, std::string& scene, std::string& error) {
    std::string text;
    if (!content.Read("scenes/MainScene.json", text, error)) return false;
    const auto doc = nlohmann::json::parse(text, nullptr, false, /*ignore_comments=*/true);
    if (doc.is_discarded() || !doc.contains("objects")) {
        error = content.DisplayPath("scenes/MainScene.json") + ": not a scene";
        return false;
    }
    for (const auto& o : doc["objects"])
        if (o.value("name", "") == "CombatTemplates") {
            nlohmann::json templates = o;
            DropReferencesOutside(templates, "CombatTemplates");
            scene = nlohmann::json{{"objects", nlohmann::json::array({templates})}}.dump();
            return true;
        }
    error = content.DisplayPath("scenes/MainScene.json") + " has no 'CombatTemplates' root";
    return false;
}

void RegisterTypesOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    app::RegisterAllTypes();
}

// Lane starts: a grid across the field, bolts on the left, missiles on the right, 2 m apart
// (more than any two shots' spheres), all flying along +Z.
Vector3 LanePosition(int indexInKind, bool missile) {
    const int column = indexInKind % 15, row = indexInKind / 15;
    const float x = 3.0f + 2.0f * float(column);
    return Vector3(missile ? x : -x, 1.0f + 2.0f * float(row), 0);
}

void ForEverySystem(GameObject& g, void (*f)(ParticleSystem&)) {
    for (ParticleSystem* ps : g.GetComponentsInChildren<ParticleSystem>(true)) f(*ps);
}

}  // namespace

bool CombatWorkload::Build(World& world, const CombatOptions& o, std::string& error) {
    m_options = o;
    RegisterTypesOnce();
    const auto shipped = DirectoryContent(TRIFORM_CONTENT_DIR);
    std::string scene;
    if (!CombatTemplatesScene(*shipped, scene, error)) return false;
    ContentRoot::Set(std::make_shared<BenchContent>(shipped, scene));
    Random::InitState(14);

    world.SetLockstep(true);
    world.AddSystem<RenderSystem>();  // the null renderer
    PhysicsWorld::Of(world);
    AudioSystem::Install(world);
    SceneManager& scenes = SceneManager::Install(world, ContentRoot::Get());
    if (!scenes.LoadSceneNow(kSceneName)) {
        error = scenes.lastErrors().empty() ? "cannot load the combat templates"
                                            : scenes.lastErrors().front();
        return false;
    }
    GameObject* root = nullptr;
    for (GameObject* g : scenes.lastLoadedRoots())
        if (g->name == "CombatTemplates") root = g;
    auto child = [&](const char* name) -> GameObject* {
        Transform* t = root ? root->transform()->Find(name) : nullptr;
        if (!t && error.empty()) error = std::string("no template '") + name + "'";
        return t ? t->gameObject() : nullptr;
    };
    m_laserTemplate = child("LaserBolt");
    m_missileTemplate = child("Missile");
    for (const char* name : {"Explosion", "MuzzleFlash", "Sparks", "MissileVisual"})
        m_effectTemplates.emplace_back(child(name));
    if (!error.empty()) return false;

    for (GameObject* shot : {m_laserTemplate.get(), m_missileTemplate.get()}) {
        shot->AddComponent<BenchLane>()->owner = this;
        if (!o.refire) {
            if (auto* dealer = shot->GetComponent<game::DamageController>())
                dealer->AutoDestructTime = 1e9f;
            if (auto* flight = shot->GetComponent<Projectile>()) flight->lifetime = 1e9f;
        }
    }

    // The shooter: one slot per kind of shot, one spawn point each, moved to a lane per shot.
    GameObject* laserSpawn = GameObject::Create("LaserSpawn");
    GameObject* missileSpawn = GameObject::Create("MissileSpawn");
    m_laserSpawn = laserSpawn->transform();
    m_missileSpawn = missileSpawn->transform();
    GameObject* shooter = GameObject::Create("Shooter");
    shooter->tag = "Player";
    shooter->SetActive(false);
    m_shooter = shooter->AddComponent<game::ProjectileController>();
    m_shooter->ShooterTag = "Player";
    m_shooter->projectiles.resize(2);
    m_shooter->projectiles[0].shotTemplate = m_laserTemplate;
    m_shooter->projectiles[0].spawnPoints = {m_laserSpawn};
    m_shooter->projectiles[1].shotTemplate = m_missileTemplate;
    m_shooter->projectiles[1].spawnPoints = {m_missileSpawn};
    shooter->SetActive(true);

    if (o.refire) {
        // The lower five rows of lanes end on the wall, the others at the end of their life.
        GameObject* wall = GameObject::Create("Wall");
        wall->transform()->SetPosition(Vector3(0, 5, 72));
        wall->AddComponent<BoxCollider>()->SetSize(Vector3(80, 10, 4));
    }

    // Bolts and missiles alternate in the first firing order, so both kinds build up together.
    const int lanes = o.lasers + o.missiles;
    for (int i = 0; i < o.lasers; ++i) m_lanePositions.push_back(LanePosition(i, false));
    for (int i = 0; i < o.missiles; ++i) m_lanePositions.push_back(LanePosition(i, true));
    m_free.reserve(size_t(lanes));
    for (int i = 0; i < std::max(o.lasers, o.missiles); ++i) {
        if (i < o.lasers) m_free.push_back(i);
        if (i < o.missiles) m_free.push_back(o.lasers + i);
    }
    m_effects.resize(size_t(o.effects));
    return true;
}

void CombatWorkload::Ended(int lane) {
    m_free.push_back(lane);
}

GameObject* CombatWorkload::SpawnFreeEffect(int index) {
    const size_t kind = size_t(m_effectsMade++) % m_effectTemplates.size();
    const GameObject* effect = m_effectTemplates[kind].get();
    // Over the field between the lanes, away from every shot.
    const Vector3 at(float(index % 10) * 4 - 18, -4.0f - float(index / 10) * 2, 10);
    const bool looping = effect->GetComponent<ParticleSystem>()->loop;
    // A looping effect (a missile's visual with its smoke trail) is given a life of its own.
    const float seconds = !m_options.refire ? 0 : looping ? 2.0f : -1;
    GameObject* copy = SpawnEffect(effect, at, Quaternion(1, 0, 0, 0), seconds);
    if (copy && !m_options.refire)
        ForEverySystem(*copy, [](ParticleSystem& ps) { ps.loop = true; });
    return copy;
}

int CombatWorkload::TopUp(int maxShots, int maxEffects) {
    int made = 0;
    const int shots = std::min(maxShots, int(m_free.size()));
    for (int i = 0; i < shots; ++i) {
        const int lane = m_free[size_t(i)];
        const bool missile = lane >= m_options.lasers;
        GameObject* shot = (missile ? m_missileTemplate : m_laserTemplate).get();
        Transform* spawn = (missile ? m_missileSpawn : m_laserSpawn).get();
        spawn->SetPosition(m_lanePositions[size_t(lane)]);
        shot->GetComponent<BenchLane>()->lane = lane;
        m_shooter->Shoot(missile ? 1 : 0);
        ++made;
    }
    m_free.erase(m_free.begin(), m_free.begin() + shots);
    for (size_t i = 0; i < m_effects.size() && maxEffects > 0; ++i) {
        if (m_effects[i]) continue;
        m_effects[i] = SpawnFreeEffect(int(i));
        --maxEffects;
        ++made;
    }
    return made;
}

int CombatWorkload::liveEffects() const {
    return int(std::count_if(m_effects.begin(), m_effects.end(),
                             [](const Ref<GameObject>& e) { return bool(e); }));
}

long CombatWorkload::liveParticles() {
    long n = 0;
    for (const ParticleSystem* ps : ParticleSystem::all())
        if (ps) n += ps->particleCount();
    return n;
}

}  // namespace tf::bench
