#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/CopyPool.h"
#include "engine/core/Log.h"
#include "engine/core/Remap.h"
#include "engine/core/Subtree.h"

namespace tf {
namespace {

World* g_current = nullptr;
// Live worlds, oldest first; the newest one is current unless another was stepped last.
std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}

long LogFrame() {
    return g_current ? g_current->frameCount() : 0;
}
double LogTime() {
    return g_current ? g_current->time() : 0.0;
}

}  // namespace

World::World() {
    LiveWorlds().push_back(this);
    g_current = this;
    Log::SetClock(&LogFrame, &LogTime);
}

World::~World() {
    m_shuttingDown = true;
    if (m_pools)
        for (auto& [original, pool] : m_pools->byOriginal)
            for (auto& copy : pool.idle) DeleteIdle(*copy);
    // Objects go first (their OnDestroy may still use systems), then systems, newest first.
    for (int pass = 0; pass < 4 && !m_objects.empty(); ++pass) {
        for (GameObject* root : RootObjects(true))
            if (!root->m_destroyed) DestroyNow(*root);
    }
    m_routines.Clear();
    while (!m_systems.empty()) m_systems.pop_back();
    for (GameObject* g : m_objects) delete g;  // only objects made during the passes above
    m_objects.clear();
    m_pools.reset();
    auto& live = LiveWorlds();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (g_current == this) g_current = live.empty() ? nullptr : live.back();
}

World& World::Current() {
    if (!g_current) {
        // Engine code without a world is a programming error; give it a world rather than crash.
        Log::Error("no current world: creating one");
        static World* fallback = new World();
        (void)fallback;
    }
    return *g_current;
}

bool World::HasCurrent() {
    return g_current != nullptr;
}

// ---------------------------------------------------------------------------------------------
// The frame. Each call runs, in this order:
//  0. systems' frame-start hook: what the window delivered between frames (scripted windows too)
//  1. time: unscaled dt (headless: the fixed step given), deltaTime = min(dt, 0.333) * timeScale
//  2. input systems sample their sources ("pressed this frame" lasts this frame only)
//  3. the main-thread queue is drained, then pending Start calls run
//  4. physics: while the accumulated scaled time holds a fixedDeltaTime (at most
//     Time::kMaximumFixedStepsPerFrame steps in a frame): FixedUpdate on all,
//     then each system's fixed step (physics step and its trigger / collision callbacks);
//     no step runs while timeScale is 0
//  5. Update on all, then systems' after-update hook (navigation agents)
//  6. timed routines resume: one-frame waits, predicates, children, game- and real-time waits
//  7. animation systems advance and deliver clip events
//  8. LateUpdate on all
//  9. rendering and UI systems (none headless); then routines waiting for the end of the frame
// 10. deferred and due delayed destroys; then systems' end-of-frame hook (scene loads; in
//     lockstep, a background load requested in this frame is waited for here, so it is ready
//     at the end of the frame that asked for it)
// "On all" means behaviours that have started, are enabled and whose object is active in the
// hierarchy, in creation order.
//
// Within a step, systems run in the order they joined the world. The game's world is assembled
// up front by one function (tf::app::AssembleGameWorld, app/GameSetup.cpp), in this order:
//   HttpSystem       2   pumps transfers: completions are visible before anything reads input
//   AnalyticsSystem  2   in lockstep, waits for a running readiness check, so that its result
//                        is drained in this frame's step 3
//                    5   after Update: uploads queued events when due (in lockstep the upload
//                        is waited for in the same frame)
//   RenderSystem     9   draws (the null renderer headless); joins before the UI, which draws
//                        through it
//   EventSystem      2   delivers the pointer events and taps queued since the last frame
//   InputSystem      2   samples scripted input, keyboard, mouse, gamepad, on-screen controls;
//                        a scripted tap is queued for the UI and delivered the next frame
//   PhysicsWorld     4   the physics step and its trigger and collision callbacks
//   NavAgentSystem   5   moves navigation agents after Update
//   AnimationSystem  7   advances animators and delivers clip events
//   AudioSystem     10   mixes the frame's sound (the null device keeps the same books)
//   SceneManager    10   last: a scene switch is the frame's final act
//   AdSandbox    2,5,10  answers due ad loads; in lockstep waits for its delivery thread, so
//                        every ad event is in the queue that step 3 drains
//   AdInspectorOverlay 5 lists the ad requests and events (developer overlay)
// ---------------------------------------------------------------------------------------------
void World::Step(float unscaledDt) {
    g_current = this;
    // 0
    for (auto& s : m_systems) s->OnFrameStart(*this);
    // 1
    ++m_frameCount;
    if (unscaledDt < 0) unscaledDt = 0;
    m_unscaledDeltaTime = unscaledDt;
    m_unscaledTime += unscaledDt;
    m_deltaTime = std::min(unscaledDt, Time::kMaximumDeltaTime) * m_timeScale;
    m_time += m_deltaTime;
    // 2
    for (auto& s : m_systems) s->OnInput(*this);
    // 3
    DrainMainThreadQueue();
    RunStarts();
    // 4
    RunFixedSteps();
    // 5
    ForEachBehaviour(detail::kUpdate, [](Behaviour& b) { b.Update(); });
    for (auto& s : m_systems) s->OnAfterUpdate(*this, m_deltaTime);
    // 6
    m_routines.ResumeDue(m_frameCount, m_time, m_unscaledTime);
    // 7
    for (auto& s : m_systems) s->OnAnimate(*this, m_deltaTime);
    // 8
    ForEachBehaviour(detail::kLateUpdate, [](Behaviour& b) { b.LateUpdate(); });
    // 9
    for (auto& s : m_systems) s->OnRender(*this);
    m_routines.ResumeEndOfFrame();
    // 10
    ProcessDestroys();
    for (auto& s : m_systems) s->OnEndOfFrame(*this);
    ProcessDestroys();
    CompactBehaviours();
}

template <class F>
void World::ForEachBehaviour(uint32_t bit, F&& call) {
    // Behaviours awoken during this pass have not started, so a size snapshot is enough.
    const size_t n = m_behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = m_behaviours[i];
        if (b && (b->m_mask & bit) && b->m_started && b->m_onEnableCalled) call(*b);
    }
}

void World::RunFixedSteps() {
    m_fixedAccumulator += m_deltaTime;
    const double fdt = m_fixedDeltaTime;
    int steps = 0;
    while (m_fixedAccumulator + 1e-7 >= fdt) {
        if (steps == Time::kMaximumFixedStepsPerFrame) {
            // A frame that holds more steps than the cap (a time scale above 1 on a long frame)
            // lets the rest go, as the frame-time cap does: the simulation slows down instead of
            // spending ever longer frames catching up.
            m_fixedAccumulator = std::fmod(m_fixedAccumulator, fdt);
            break;
        }
        ++steps;
        m_fixedAccumulator -= fdt;
        m_inFixed = true;
        ForEachBehaviour(detail::kFixedUpdate, [](Behaviour& b) { b.FixedUpdate(); });
        for (auto& s : m_systems) s->OnFixedStep(*this, m_fixedDeltaTime);
        m_fixedTime += fdt;
        m_inFixed = false;
    }
    if (m_fixedAccumulator < 0) m_fixedAccumulator = 0;
    m_fixedStepsThisFrame = steps;
    m_mostFixedStepsInAFrame = std::max(m_mostFixedStepsInAFrame, steps);
    m_fixedStepCount += steps;
}

void World::RunStarts() {
    std::vector<Ref<Behaviour>> batch;
    batch.swap(m_pendingStart);
    for (auto& ref : batch) {
        Behaviour* b = ref.get();
        if (!b) continue;
        b->m_startQueued = false;
        if (b->m_started || !b->m_onEnableCalled) continue;  // queued again on its next OnEnable
        b->m_started = true;
        b->Start();
    }
}

void World::QueueStart(Behaviour& b) {
    if (b.m_started || b.m_startQueued) return;
    b.m_startQueued = true;
    m_pendingStart.emplace_back(&b);
}

// --- objects --------------------------------------------------------------------------------

GameObject* World::CreateObject(const std::string& name, bool isTemplate) {
    auto* g = new GameObject(*this, name, isTemplate);
    g->m_scene = m_activeScene;
    g->m_worldIndex = m_objects.size();
    m_objects.push_back(g);
    g->m_activeInHierarchy = !isTemplate;
    return g;
}

void World::OnComponentAttached(GameObject& go, Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c); b && go.m_activeInHierarchy) ActivateBehaviour(*b);
}

void World::ActivateBehaviour(Behaviour& b) {
    GameObject& g = *b.gameObject();
    if (b.m_destroyed || !g.m_activeInHierarchy) return;
    if (!b.m_awoken) {
        b.m_awoken = true;
        b.m_mask = b.CallbackMask();
        b.m_listIndex = int64_t(m_behaviours.size());
        m_behaviours.push_back(&b);
        b.Awake();
        if (b.m_destroyed || !g.m_activeInHierarchy) return;
    }
    if (b.m_enabled && !b.m_onEnableCalled) {
        b.m_onEnableCalled = true;
        b.OnEnable();
        QueueStart(b);
    }
}

void World::DeactivateBehaviour(Behaviour& b, bool stopRoutines) {
    if (b.m_onEnableCalled) {
        b.m_onEnableCalled = false;
        b.OnDisable();
    }
    if (stopRoutines) m_routines.StopAllOwnedBy(b);
}

void World::SetBehaviourEnabled(Behaviour& b, bool enabled) {
    if (b.m_enabled == enabled) return;
    b.m_enabled = enabled;
    if (!b.m_awoken || b.m_destroyed) return;
    if (enabled)
        ActivateBehaviour(b);
    else
        DeactivateBehaviour(b, false);
}

void World::OnActiveChanged(GameObject& root) {
    if (root.m_destroyed) return;
    std::vector<GameObject*> nodes = Subtree(root);
    std::vector<GameObject*> turnedOn, turnedOff;
    for (GameObject* g : nodes) {
        Transform* p = g->transform()->parent();
        bool parentActive = p ? p->gameObject()->m_activeInHierarchy : true;
        bool parentTemplate = p && p->gameObject()->m_template;
        if (parentTemplate) g->m_template = true;
        bool now = !g->m_template && g->m_activeSelf && parentActive;
        if (now == g->m_activeInHierarchy) continue;
        g->m_activeInHierarchy = now;
        (now ? turnedOn : turnedOff).push_back(g);
    }
    for (GameObject* g : turnedOff) {
        for (size_t i = 0; i < g->m_components.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(g->m_components[i].get()))
                DeactivateBehaviour(*b, true);
    }
    for (GameObject* g : turnedOn) {
        for (size_t i = 0; i < g->m_components.size(); ++i) {
            if (!g->m_activeInHierarchy) break;  // a callback switched it off again
            if (auto* b = dynamic_cast<Behaviour*>(g->m_components[i].get())) ActivateBehaviour(*b);
        }
    }
}

void World::Destroy(Object* target, float delaySeconds) {
    if (!target) return;
    if (dynamic_cast<Transform*>(target)) {
        Log::Error("Destroying a Transform is not allowed; destroy its GameObject instead");
        return;
    }
    if (delaySeconds > 0) {
        m_delayedDestroys.push_back({Ref<Object>(target), m_time + double(delaySeconds)});
        return;
    }
    if (auto* g = dynamic_cast<GameObject*>(target)) {
        if (g->m_destroyQueued) return;
        g->m_destroyQueued = true;
    }
    m_destroyQueue.emplace_back(target);
}

void World::ProcessDestroys() {
    if (!m_delayedDestroys.empty()) {
        for (size_t i = 0; i < m_delayedDestroys.size();) {
            if (m_delayedDestroys[i].atTime <= m_time + 1e-9) {
                Ref<Object> t = m_delayedDestroys[i].target;
                m_delayedDestroys.erase(m_delayedDestroys.begin() + long(i));
                Destroy(t.get(), 0);
            } else {
                ++i;
            }
        }
    }
    // OnDestroy may destroy more; keep going until nothing is queued.
    for (int guard = 0; guard < 1000 && !m_destroyQueue.empty(); ++guard) {
        std::vector<Ref<Object>> batch;
        batch.swap(m_destroyQueue);
        for (auto& ref : batch) {
            Object* o = ref.get();
            if (!o) continue;
            if (auto* g = dynamic_cast<GameObject*>(o)) {
                if (!g->m_destroyed) DestroyNow(*g);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                if (!c->m_destroyed) DestroyComponentNow(*c);
            }
        }
    }
}

void World::DestroyNow(GameObject& root) {
    // The subtree's handles, in buffers kept from one destruction to the next (a callback may
    // destroy at once in turn: each depth has its own).
    if (m_destroyDepth == m_destroyScratch.size()) m_destroyScratch.emplace_back();
    std::vector<Ref<GameObject>>& refs = m_destroyScratch[m_destroyDepth++];
    refs.clear();
    m_walkStack.clear();
    m_walkStack.push_back(&root);
    while (!m_walkStack.empty()) {
        GameObject* g = m_walkStack.back();
        m_walkStack.pop_back();
        refs.emplace_back(g);
        g->m_destroyed = true;
        const auto& ch = g->transform()->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            m_walkStack.push_back((*it)->gameObject());
    }
    // OnDisable on every enabled behaviour of the subtree, then OnDestroy on every awoken one.
    for (auto& r : refs)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < g->m_components.size(); ++i)
                if (auto* b = dynamic_cast<Behaviour*>(g->m_components[i].get()))
                    DeactivateBehaviour(*b, true);
    for (auto& r : refs)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < g->m_components.size(); ++i)
                if (auto* b = dynamic_cast<Behaviour*>(g->m_components[i].get());
                    b && b->m_awoken && !b->m_destroyed) {
                    b->m_destroyed = true;
                    b->OnDestroy();
                    m_routines.StopAllOwnedBy(*b);  // routines started from OnDestroy
                }
    for (auto& r : refs)
        if (GameObject* g = r.get())
            for (auto& s : m_systems) s->OnObjectDestroyed(*this, *g);
    if (GameObject* g = refs.front().get(); g && g->transform()->parent()) {
        Transform* t = g->transform();
        auto& sib = t->parent()->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), t), sib.end());
        t->m_parent = nullptr;
    }
    FreeSubtree(refs);
    refs.clear();
    --m_destroyDepth;
}

void World::FreeObject(GameObject* g) {
    for (auto& c : g->m_components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->m_listIndex >= 0) {
            m_behaviours[size_t(b->m_listIndex)] = nullptr;
            m_behavioursDirty = true;
        }
    size_t idx = g->m_worldIndex;
    if (idx < m_objects.size() && m_objects[idx] == g) {
        m_objects[idx] = m_objects.back();
        m_objects[idx]->m_worldIndex = idx;
        m_objects.pop_back();
    }
    delete g;
}

void World::DestroyComponentNow(Component& c) {
    GameObject* g = c.gameObject();
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        DeactivateBehaviour(*b, true);
        if (b->m_awoken) {
            b->m_destroyed = true;
            b->OnDestroy();
            m_routines.StopAllOwnedBy(*b);
        }
        if (b->m_listIndex >= 0) {
            m_behaviours[size_t(b->m_listIndex)] = nullptr;
            m_behavioursDirty = true;
        }
    }
    c.m_destroyed = true;
    auto& list = g->m_components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &c) {
            list.erase(it);
            break;
        }
}

void World::CompactBehaviours() {
    if (!m_behavioursDirty) return;
    size_t w = 0;
    for (size_t r = 0; r < m_behaviours.size(); ++r) {
        if (Behaviour* b = m_behaviours[r]) {
            b->m_listIndex = int64_t(w);
            m_behaviours[w++] = b;
        }
    }
    m_behaviours.resize(w);
    m_behavioursDirty = false;
}

std::vector<GameObject*> World::RootObjects(bool includeTemplates) const {
    std::vector<GameObject*> out;
    for (GameObject* g : m_objects)
        if (!g->transform()->parent() && (includeTemplates || !g->m_template)) out.push_back(g);
    return out;
}

void World::DontDestroyOnLoad(GameObject* root) {
    if (!root) return;
    if (root->transform()->parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects: '", root->name, "'");
        return;
    }
    for (GameObject* g : Subtree(*root)) g->m_scene = GameObject::kPersistentScene;
}

void World::DestroySceneObjects(int sceneHandle) {
    for (GameObject* root : RootObjects(true))
        if (root->m_scene == sceneHandle && !root->m_destroyed) DestroyNow(*root);
    ProcessDestroys();
    CompactBehaviours();
}

GameObject* World::Instantiate(const GameObject& original) {
    const Transform* t = original.transform();
    return Instantiate(original, t->position(), t->rotation(), nullptr);
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent,
                               bool worldPositionStays) {
    const Transform* t = original.transform();
    if (worldPositionStays)
        return InstantiateImpl(original, parent, t->position(), t->rotation(), true);
    return InstantiateImpl(original, parent, t->localPosition(), t->localRotation(), false);
}

GameObject* World::Instantiate(const GameObject& original, const Vector3& position,
                               const Quaternion& rotation, Transform* parent) {
    return InstantiateImpl(original, parent, position, rotation, true);
}

GameObject* World::InstantiateImpl(const GameObject& original, Transform* parent,
                                   const Vector3& position, const Quaternion& rotation,
                                   bool worldPose, detail::PooledCopy* record) {
    std::vector<const GameObject*> src = Subtree(original);
    detail::RemapTable table;
    std::vector<GameObject*> dst;
    dst.reserve(src.size());
    std::vector<std::pair<Component*, const Component*>> pairs;
    for (const GameObject* s : src) {
        auto* d = new GameObject(*this, s == &original ? s->name + "(Clone)" : s->name, false);
        d->tag = s->tag;
        d->layer = s->layer;
        d->m_activeSelf = s->m_activeSelf;
        d->m_scene = m_activeScene;
        table.map[const_cast<GameObject*>(s)] = d;
        table.map[s->transform()] = d->transform();
        *d->transform() = *s->transform();
        if (s != &original) {
            auto* parentCopy =
                static_cast<GameObject*>(table.map.at(s->transform()->parent()->gameObject()));
            d->transform()->m_parent = parentCopy->transform();
            parentCopy->transform()->m_children.push_back(d->transform());
        }
        for (auto& c : s->m_components) {
            if (c.get() == s->transform() || c->m_destroyed) continue;
            std::unique_ptr<Component> copy = c->CloneEmpty();
            copy->m_gameObject = d;
            table.map[c.get()] = copy.get();
            pairs.emplace_back(copy.get(), c.get());
            d->m_components.push_back(std::move(copy));
        }
        dst.push_back(d);
        if (record) {
            record->nodes.push_back(d);
            record->alive.emplace_back(d);
            record->parents.push_back(d->transform()->m_parent);
            record->sources.push_back(s);
            record->parts.push_back(d->transform());
            record->sourceParts.push_back(s->transform());
            for (auto& c : s->m_components) {
                if (c.get() == s->transform() || c->m_destroyed) continue;
                record->parts.push_back(static_cast<Component*>(table.map.at(c.get())));
                record->sourceParts.push_back(c.get());
            }
            record->partEnd.push_back(uint32_t(record->parts.size()));
        }
    }
    {
        detail::RemapScope scope(table);
        for (auto& [copy, from] : pairs) copy->CopyFrom(*from);
    }
    for (GameObject* d : dst) {
        d->m_worldIndex = m_objects.size();
        m_objects.push_back(d);
    }
    if (record) {
        // Recorded before the copy wakes up, so that its callbacks find it as any other copy.
        record->table = std::move(table);
        dst.front()->m_pooledCopy = record;
        m_pools->live.emplace(dst.front(), std::unique_ptr<detail::PooledCopy>(record));
    }
    PlaceAndWake(*dst.front(), parent, position, rotation, worldPose);
    return dst.front();
}

void World::PlaceAndWake(GameObject& root, Transform* parent, const Vector3& position,
                         const Quaternion& rotation, bool worldPose) {
    // Place the copy before anything of it wakes up, so Awake sees its final pose.
    Transform* rt = root.transform();
    if (parent) {
        rt->m_parent = parent;
        parent->m_children.push_back(rt);
    }
    if (worldPose) {
        rt->SetPositionAndRotation(position, rotation);
    } else {
        rt->SetLocalPosition(position);
        rt->SetLocalRotation(rotation);
    }
    OnActiveChanged(root);
}

// --- main-thread queue --------------------------------------------------------------------

void World::Post(std::function<void()> work) {
    std::lock_guard lock(m_postMutex);
    m_posted.emplace_back(Ref<Object>(), std::move(work));
}

void World::Post(Ref<Object> target, std::function<void()> work) {
    if (!target) return;
    std::lock_guard lock(m_postMutex);
    // A targeted call keeps its handle; it runs only if the target is still alive then.
    m_posted.emplace_back(target, [t = target, w = std::move(work)] {
        if (t) w();
    });
}

void World::DrainMainThreadQueue() {
    {
        std::lock_guard lock(m_postMutex);
        if (m_posted.empty()) return;
        m_postedSwap.swap(m_posted);
    }
    for (auto& [target, work] : m_postedSwap) work();
    m_postedSwap.clear();
}

WorldStats World::stats() const {
    size_t live = 0;
    for (Behaviour* b : m_behaviours) live += b != nullptr;
    return WorldStats{m_objects.size(), live, m_routines.runningCount()};
}

void Destroy(Object* target, float delaySeconds) {
    World::Current().Destroy(target, delaySeconds);
}

GameObject* Instantiate(const GameObject* original) {
    return original ? World::Current().Instantiate(*original) : nullptr;
}

GameObject* Instantiate(const GameObject* original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent) {
    return original ? World::Current().Instantiate(*original, position, rotation, parent) : nullptr;
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    return original ? World::Current().Instantiate(*original, parent, false) : nullptr;
}

GameObject* InstantiatePooled(const GameObject* original, const Vector3& position,
                              const Quaternion& rotation, Transform* parent) {
    return original ? World::Current().InstantiatePooled(*original, position, rotation, parent)
                    : nullptr;
}

void DontDestroyOnLoad(GameObject* root) {
    World::Current().DontDestroyOnLoad(root);
}

}  // namespace tf
