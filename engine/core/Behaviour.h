// Behaviours: components with an enabled flag and the lifecycle callbacks the world calls.
// The world calls them in the order written beside its frame loop (World.cpp).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace tf {

class Collider;
struct Collision;

class Behaviour : public Component {
public:
    Behaviour() = default;
    // Copies the designer's `enabled` flag and nothing of the lifecycle state.
    Behaviour(const Behaviour& o) : Component(o), m_enabled(o.m_enabled) {}
    Behaviour& operator=(const Behaviour& o) {
        m_enabled = o.m_enabled;
        return *this;
    }

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    // Awake has been called (the object has been active in the hierarchy).
    bool awoken() const { return m_awoken; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}

    // Starts a timed routine owned by this behaviour: it runs at once up to its first wait.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();
    int runningRoutineCount() const { return m_routineCount; }

private:
    friend class World;
    friend class GameObject;
    friend class RoutineScheduler;

    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_startQueued = false;
    bool m_onEnableCalled = false;  // OnEnable delivered and OnDisable not yet
    uint32_t m_mask = 0;            // CallbackMask(), cached when awoken
    int m_routineCount = 0;
    int64_t m_listIndex = -1;  // position in the world's behaviour list
};

}  // namespace tf
