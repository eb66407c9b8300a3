// Pre-order walks of an object's hierarchy: the object, then each child's subtree in child order.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace tf {

// Fills `out` with the subtree of `root`; `stack` is scratch. Both keep their capacity, so a
// caller that holds them allocates nothing once warm. `G` is GameObject or const GameObject.
template <class G, class Root>
void CollectSubtree(Root& root, std::vector<G*>& out, std::vector<G*>& stack) {
    out.clear();
    stack.clear();
    stack.push_back(&root);
    while (!stack.empty()) {
        G* g = stack.back();
        stack.pop_back();
        out.push_back(g);
        const auto& ch = g->transform()->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
    }
}

template <class G>
std::vector<G*> Subtree(G& root) {
    std::vector<G*> out, stack;
    CollectSubtree(root, out, stack);
    return out;
}

}  // namespace tf
