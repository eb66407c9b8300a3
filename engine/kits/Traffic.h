// The traffic kit's entry points the level flow talks to: the manager that caps how many
// vehicles drive at once, and the spawner that needs to know which object is the player.
// Driving and spawning themselves grow on these.
#pragma once

#include "engine/core/Behaviour.h"

namespace tf {

class TypeInfo;

class TrafficManager : public Behaviour {
    TF_COMPONENT(TrafficManager)
public:
    static void Reflect(TypeInfo& t);
    static inline Ref<TrafficManager> live;
    int maxVehicles = 10;  // vehicles driving at once

    void OnEnable() override { live = this; }
    void OnDisable() override {
        if (live.get() == this) live.reset();
    }
};

class TrafficSpawner : public Behaviour {
    TF_COMPONENT(TrafficSpawner)
public:
    static void Reflect(TypeInfo& t);
    Ref<GameObject> player;  // vehicles spawn around it
};

}  // namespace tf
