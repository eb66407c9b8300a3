// An animator controller asset: parameters, states (each with a clip and a speed), transitions
// with conditions, exit time and cross-fade duration, and an any-state set of transitions.
// Immutable once loaded; every Animator using it keeps its own parameter values and state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace tf {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
const char* AnimatorParameterTypeName(AnimatorParameterType t);

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  // bool / trigger: 0 or 1; int: an integer value
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
    int parameter = -1;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int to = -1;  // state index
    std::vector<TransitionCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;                // normalised time of the source state (counted across loops)
    float duration = 0;                // cross-fade seconds; 0 snaps
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // may be empty: a state that only waits
    float speed = 1;
    std::vector<AnimatorTransition> transitions;

    // Seconds per normalised unit: the clip length, or 1 s without a clip.
    float Length() const { return clip && clip->length > 0 ? clip->length : 1.f; }
};

class AnimatorController {
public:
    static constexpr const char* kAssetKind = "animator";
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;
    int defaultState = 0;

    int FindState(const std::string& stateName) const;
    int FindParameter(const std::string& paramName) const;
};

}  // namespace tf
