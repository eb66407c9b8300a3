/*
 * Linear searches that turn a state or parameter name into its index, the form in which
 * transitions and conditions refer to them.
 */
#include "engine/anim/AnimatorController.h"

namespace tf {

const char* AnimatorParameterTypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    // Reached only by a value outside the enum.
    return "?";
}

// When names repeat, the first match wins; -1 means no such state.
int AnimatorController::FindState(const std::string& stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return int(i);
    return -1;
}

int AnimatorController::FindParameter(const std::string& paramName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == paramName) return int(i);
    return -1;
}

}  // namespace tf
