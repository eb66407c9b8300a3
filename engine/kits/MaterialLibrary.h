// Process-wide shared materials by name, so that every model built from the same name draws with
// the same Material object: re-skinning one (its texture index or main texture) re-skins them
// all, and renderers sharing it batch together. Main thread only, like the rest of rendering.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Material.h"

namespace tf {

class MaterialLibrary {
public:
    // The material registered under `name`, or null.
    static MaterialPtr Get(const std::string& name);
    // Registers (or replaces) `material` under `name`; a null material removes the entry.
    static void Put(const std::string& name, MaterialPtr material);
    // The registered material, made by `make` (and named `name`) on first use.
    static MaterialPtr GetOrCreate(const std::string& name,
                                   const std::function<MaterialPtr()>& make);
    static std::vector<std::string> Names();
    // Forgets every entry (tests, scene resets); renderers keep the materials they hold.
    static void Clear();
};

}  // namespace tf
