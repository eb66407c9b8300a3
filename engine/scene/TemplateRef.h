// A field naming a stored template (prefab) by name. The loader resolves it to the template
// object; a template not loaded yet (one that names itself, say) is loaded on first use.
#pragma once

#include <string>

#include "engine/core/GameObject.h"

namespace tf {

struct TemplateRef {
    std::string name;
    mutable Ref<GameObject> object;

    // The template object, loading it by name if needed; null if it has no name or fails.
    GameObject* get() const;
    explicit operator bool() const { return get() != nullptr; }
};

}  // namespace tf
