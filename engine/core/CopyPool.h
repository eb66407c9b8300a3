// Records of recycled copies (World::InstantiatePooled): what a copy was made of, so that it can be
// checked whole when it is destroyed and refilled from its template when it is used again.
// Internal to the world; nothing outside engine/core includes it.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Remap.h"

namespace tf::detail {

struct PooledCopy {
    const GameObject* original = nullptr;       // the template
    uint64_t originalId = 0;                    // its identity, for when its address is reused
    std::vector<GameObject*> nodes;             // pre-order, as made
    std::vector<Ref<GameObject>> alive;         // the same, as handles while the copy is in use
    std::vector<Transform*> parents;            // each node's parent as made (the root's: none)
    std::vector<const GameObject*> sources;     // the template node of each node
    std::vector<Component*> parts;              // every node's components in order, Transform first
    std::vector<const Component*> sourceParts;  // the template component of each part
    std::vector<uint32_t> partEnd;              // end of each node's run in `parts`
    RemapTable table;                           // template part -> copy part
    bool keep = false;                          // scratch while a destroyed subtree is freed
};

struct CopyPool {
    Ref<GameObject> original;
    std::vector<std::unique_ptr<PooledCopy>> idle;
};

struct CopyPools {
    std::unordered_map<const GameObject*, CopyPool> byOriginal;
    std::unordered_map<const GameObject*, std::unique_ptr<PooledCopy>> live;  // by copy root
    std::vector<PooledCopy*> ending;  // scratch: records of a subtree being freed
    std::vector<const GameObject*> walk, stack;
};

}  // namespace tf::detail
