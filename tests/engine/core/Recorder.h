// A behaviour that records every lifecycle callback it gets, for order tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace tf::test {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Recorder : public Behaviour {
    TF_COMPONENT(Recorder)
public:
    static inline std::string nextId;  // lets Awake, called inside AddComponent, see its id
    std::string id = nextId;
    void Awake() override { Calls().push_back(id + ".Awake"); }
    void OnEnable() override { Calls().push_back(id + ".OnEnable"); }
    void Start() override { Calls().push_back(id + ".Start"); }
    void Update() override { Calls().push_back(id + ".Update"); }
    static inline bool recordFixed = false;  // most order tests leave physics steps out
    void FixedUpdate() override {
        if (recordFixed) Calls().push_back(id + ".FixedUpdate");
    }
    void LateUpdate() override { Calls().push_back(id + ".LateUpdate"); }
    void OnDisable() override { Calls().push_back(id + ".OnDisable"); }
    void OnDestroy() override { Calls().push_back(id + ".OnDestroy"); }
};

inline Recorder* AddRecorder(GameObject* g, const std::string& id) {
    Recorder::nextId = id;
    auto* r = g->AddComponent<Recorder>();
    Recorder::nextId.clear();
    return r;
}

// Calls recorded since the last Clear, filtered to those containing `part`.
inline std::vector<std::string> CallsWith(const std::string& part) {
    std::vector<std::string> out;
    for (auto& c : Calls())
        if (c.find(part) != std::string::npos) out.push_back(c);
    return out;
}

}  // namespace tf::test
