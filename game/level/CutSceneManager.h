// Reports a cut-scene object's start and completion through event lists: after a fixed
// real-time duration, on request, or when the object is switched off.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

namespace tf {
class TypeInfo;
}

namespace game {

class CutSceneManager : public tf::Behaviour {
    TF_COMPONENT(CutSceneManager)
public:
    bool timeBased = false;          // complete by itself after `time`
    float time = 0;                  // seconds of real time before completion
    bool completeOnDisable = false;  // completion is tied to the object being switched off
    tf::EventList OnStart;
    tf::EventList OnComplete;

    void Start() override;
    void OnDisable() override;
    // Completes `t` seconds of real time from now.
    void Complete(float t);
    tf::Routine Deactivate(float t);
    tf::Routine Completed(float t);

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
