// The world: every scene object, the frame loop, lifecycle delivery, deferred destruction,
// instantiation, timed routines, the main-thread queue and the engine systems hooked into the
// frame (physics, input, animation, rendering, scene loading).
// One world is current at a time; constructing a world makes it current.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace tf {

class World;
namespace detail {
struct CopyPools;
}

// An engine service hooked into the frame. Each hook runs at its place in the frame order.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Before step 1, while frameCount() still names the previous frame: where the window's own
    // events (focus, pointer, back key) land between two frames.
    virtual void OnFrameStart(World&) {}
    virtual void OnInput(World&) {}                  // step 2
    virtual void OnFixedStep(World&, float dt) {}    // step 4, after FixedUpdate on all
    virtual void OnAfterUpdate(World&, float dt) {}  // step 5, after Update on all
    virtual void OnAnimate(World&, float dt) {}      // step 7
    virtual void OnRender(World&) {}                 // step 9
    virtual void OnEndOfFrame(World&) {}             // step 10, after deferred destroys
    // Called for every object just before it is freed (after OnDestroy).
    virtual void OnObjectDestroyed(World&, GameObject&) {}
};

struct WorldStats {
    size_t objects = 0;
    size_t behaviours = 0;
    size_t routines = 0;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool HasCurrent();

    // Runs one frame whose unscaled duration is `unscaledDt` seconds (headless: a fixed step).
    void Step(float unscaledDt);

    // --- objects
    GameObject* CreateObject(const std::string& name, bool isTemplate = false);
    void Destroy(Object* target, float delaySeconds = 0);
    // Deep copy of a live object or a template, fields included; handles that point inside the
    // copied hierarchy point to the copy. The copy is active if the original is.
    GameObject* Instantiate(const GameObject& original);
    GameObject* Instantiate(const GameObject& original, const Vector3& position,
                            const Quaternion& rotation, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, Transform* parent,
                            bool worldPositionStays = false);
    // Instantiate for copies made again and again (shots, effects). The copy lives and dies as any
    // other (Destroy, every callback, handles to it read as empty once it is gone), but its
    // objects and components are kept when it is destroyed whole and refilled from the template
    // for the next copy, instead of being freed and allocated again. A copy whose hierarchy or
    // components changed in its life, or a template holding a component that cannot be recycled,
    // is made and freed as by Instantiate.
    GameObject* InstantiatePooled(const GameObject& original, const Vector3& position,
                                  const Quaternion& rotation, Transform* parent = nullptr);
    // Copies of `original` put away, ready for reuse.
    size_t PooledCopies(const GameObject& original) const;
    void DontDestroyOnLoad(GameObject* root);
    // Destroys at once (callbacks included) every root object of the given scene.
    void DestroySceneObjects(int sceneHandle);
    const std::vector<GameObject*>& objects() const { return m_objects; }
    std::vector<GameObject*> RootObjects(bool includeTemplates = false) const;

    int activeSceneHandle() const { return m_activeScene; }
    void SetActiveSceneHandle(int handle) { m_activeScene = handle; }

    // --- time
    float deltaTime() const { return m_inFixed ? m_fixedDeltaTime : m_deltaTime; }
    float unscaledDeltaTime() const { return m_unscaledDeltaTime; }
    double time() const { return m_inFixed ? m_fixedTime : m_time; }
    double unscaledTime() const { return m_unscaledTime; }
    float timeScale() const { return m_timeScale; }
    void SetTimeScale(float s) { m_timeScale = s < 0 ? 0 : s; }
    float fixedDeltaTime() const { return m_fixedDeltaTime; }
    void SetFixedDeltaTime(float dt) { m_fixedDeltaTime = dt > 1e-4f ? dt : 1e-4f; }
    long frameCount() const { return m_frameCount; }
    bool inFixedTimeStep() const { return m_inFixed; }
    // Physics steps run in the last frame, and the most any frame of this world has run. A frame
    // never runs more than Time::kMaximumFixedStepsPerFrame, however long it took.
    int fixedStepsThisFrame() const { return m_fixedStepsThisFrame; }
    int mostFixedStepsInAFrame() const { return m_mostFixedStepsInAFrame; }
    long fixedStepCount() const { return m_fixedStepCount; }

    // --- routines
    RoutineScheduler& routines() { return m_routines; }

    // --- systems
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        m_systemsByType[std::type_index(typeid(T))] = s.get();
        m_systems.push_back(std::move(s));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        auto it = m_systemsByType.find(std::type_index(typeid(T)));
        return it == m_systemsByType.end() ? nullptr : static_cast<T*>(it->second);
    }

    // --- main-thread queue: safe to call from any thread; drained before Start calls.
    void Post(std::function<void()> work);
    void Post(Ref<Object> target, std::function<void()> work);

    // --- lockstep: work handed to another thread (a background scene load) becomes ready at a
    // fixed frame, the frame waiting for it where a slow frame would simply take longer. Runs
    // with a fixed step (headless, screenshots) turn it on, so that the same input gives the
    // same frames on any machine, idle or loaded; the windowed game keeps loading in the
    // background.
    void SetLockstep(bool on) { m_lockstep = on; }
    bool lockstep() const { return m_lockstep; }

    // --- application
    void RequestQuit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }

    WorldStats stats() const;

private:
    friend class GameObject;
    friend class Behaviour;

    GameObject* InstantiateImpl(const GameObject& original, Transform* parent,
                                const Vector3& position, const Quaternion& rotation, bool worldPose,
                                detail::PooledCopy* record = nullptr);  // owns
    void PlaceAndWake(GameObject& root, Transform* parent, const Vector3& position,
                      const Quaternion& rotation, bool worldPose);
    bool Matches(const detail::PooledCopy& copy, const GameObject& original);
    GameObject* Refill(detail::PooledCopy& copy);
    // Frees the nodes of a destroyed subtree (children first), putting whole recycled copies away.
    void FreeSubtree(const std::vector<Ref<GameObject>>& nodes);
    void PutAway(GameObject& g);
    void DropCopyPool(const GameObject& original);
    void DeleteIdle(detail::PooledCopy& copy);
    void OnComponentAttached(GameObject& go, Component& c);
    void OnActiveChanged(GameObject& root);
    void ActivateBehaviour(Behaviour& b);
    void DeactivateBehaviour(Behaviour& b, bool stopRoutines);
    void SetBehaviourEnabled(Behaviour& b, bool enabled);
    void QueueStart(Behaviour& b);
    void RunStarts();
    void RunFixedSteps();
    template <class F>
    void ForEachBehaviour(uint32_t bit, F&& call);
    void ProcessDestroys();
    void DestroyNow(GameObject& root);
    void DestroyComponentNow(Component& c);
    void FreeObject(GameObject* go);
    void DrainMainThreadQueue();
    void CompactBehaviours();

    std::vector<GameObject*> m_objects;    // owned
    std::vector<Behaviour*> m_behaviours;  // awoken, in creation order; null once gone
    std::vector<Ref<Behaviour>> m_pendingStart;
    bool m_behavioursDirty = false;

    struct PendingDestroy {
        Ref<Object> target;
        double atTime;
    };
    std::vector<Ref<Object>> m_destroyQueue;
    std::vector<PendingDestroy> m_delayedDestroys;

    std::vector<std::unique_ptr<WorldSystem>> m_systems;
    std::unordered_map<std::type_index, WorldSystem*> m_systemsByType;
    RoutineScheduler m_routines;
    std::unique_ptr<detail::CopyPools> m_pools;
    std::deque<std::vector<Ref<GameObject>>> m_destroyScratch;  // one per nested destruction
    size_t m_destroyDepth = 0;
    std::vector<GameObject*> m_walkStack;

    std::mutex m_postMutex;
    std::vector<std::pair<Ref<Object>, std::function<void()>>> m_posted;
    std::vector<std::pair<Ref<Object>, std::function<void()>>> m_postedSwap;

    int m_activeScene = 0;
    float m_deltaTime = 0, m_unscaledDeltaTime = 0, m_timeScale = 1, m_fixedDeltaTime = 0.02f;
    double m_time = 0, m_unscaledTime = 0, m_fixedTime = 0, m_fixedAccumulator = 0;
    long m_frameCount = 0;
    int m_fixedStepsThisFrame = 0, m_mostFixedStepsInAFrame = 0;
    long m_fixedStepCount = 0;
    bool m_inFixed = false;
    bool m_quitRequested = false;
    bool m_lockstep = false;
    bool m_shuttingDown = false;
};

// Free functions in the spirit of the game's code.
void Destroy(Object* target, float delaySeconds = 0);
template <class T>
void Destroy(const Ref<T>& target, float delaySeconds = 0) {
    Destroy(static_cast<Object*>(target.get()), delaySeconds);
}
GameObject* Instantiate(const GameObject* original);
GameObject* Instantiate(const GameObject* original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, Transform* parent);
GameObject* InstantiatePooled(const GameObject* original, const Vector3& position,
                              const Quaternion& rotation, Transform* parent = nullptr);
void DontDestroyOnLoad(GameObject* root);

}  // namespace tf
