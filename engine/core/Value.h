// An argument carried by event bindings, buttons and animation events.
#pragma once

#include <string>
#include <variant>

#include "engine/core/Object.h"

namespace tf {

using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

enum class ArgKind { None, Bool, Int, Float, String, Object };

inline ArgKind KindOf(const Value& v) {
    return static_cast<ArgKind>(v.index());
}
const char* ArgKindName(ArgKind kind);

}  // namespace tf
