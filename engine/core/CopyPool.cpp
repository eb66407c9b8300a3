// Recycled copies: World::InstantiatePooled and the freeing of destroyed subtrees.
// A copy is recycled only when it can be refilled to exactly what a fresh copy would be: the same
// objects and components as made, each component copy-assigned from the template after its
// run-time state is cleared, identities taken in the order construction takes them. Its lifecycle
// (Awake, OnEnable, Start, OnDisable, OnDestroy) is the same as a fresh copy's.
#include "engine/core/CopyPool.h"

#include <algorithm>

#include "engine/core/Subtree.h"
#include "engine/core/World.h"

namespace tf {
namespace {

bool AllRecyclable(const std::vector<const GameObject*>& nodes) {
    for (const GameObject* g : nodes)
        for (auto& c : g->components())
            if (!c->Recyclable()) return false;
    return true;
}

}  // namespace

GameObject* World::InstantiatePooled(const GameObject& original, const Vector3& position,
                                     const Quaternion& rotation, Transform* parent) {
    if (!m_pools) m_pools = std::make_unique<detail::CopyPools>();
    auto& pools = *m_pools;
    auto [it, added] = pools.byOriginal.try_emplace(&original);
    detail::CopyPool& pool = it->second;
    if (added || pool.original.get() != &original) {
        for (auto& copy : pool.idle) DeleteIdle(*copy);
        pool.idle.clear();
        pool.original = const_cast<GameObject*>(&original);
        const_cast<GameObject&>(original).m_hasCopyPool = true;
    }
    while (!pool.idle.empty()) {
        std::unique_ptr<detail::PooledCopy> copy = std::move(pool.idle.back());
        pool.idle.pop_back();
        if (!Matches(*copy, original)) {
            DeleteIdle(*copy);
            continue;
        }
        GameObject* root = Refill(*copy);
        pools.live.emplace(root, std::move(copy));
        PlaceAndWake(*root, parent, position, rotation, true);
        return root;
    }
    CollectSubtree(original, pools.walk, pools.stack);
    if (!AllRecyclable(pools.walk))
        return InstantiateImpl(original, parent, position, rotation, true);
    auto* record = new detail::PooledCopy;
    record->original = &original;
    record->originalId = original.GetInstanceID();
    return InstantiateImpl(original, parent, position, rotation, true, record);
}

size_t World::PooledCopies(const GameObject& original) const {
    if (!m_pools) return 0;
    auto it = m_pools->byOriginal.find(&original);
    if (it == m_pools->byOriginal.end() || it->second.original.get() != &original) return 0;
    return it->second.idle.size();
}

// The template still has the objects and components the copy was made from.
bool World::Matches(const detail::PooledCopy& copy, const GameObject& original) {
    auto& walk = m_pools->walk;
    CollectSubtree(original, walk, m_pools->stack);
    if (walk != copy.sources) return false;
    size_t k = 0;
    for (size_t i = 0; i < walk.size(); ++i) {
        const GameObject* s = walk[i];
        if (k >= copy.sourceParts.size() || copy.sourceParts[k++] != s->transform()) return false;
        for (auto& c : s->m_components) {
            if (c.get() == s->transform() || c->m_destroyed) continue;
            if (k >= copy.sourceParts.size() || copy.sourceParts[k++] != c.get()) return false;
        }
        if (k != copy.partEnd[i]) return false;
    }
    // The put-away copy still has the shape it was made with.
    CollectSubtree(*copy.nodes.front(), walk, m_pools->stack);
    return std::equal(walk.begin(), walk.end(), copy.nodes.begin(), copy.nodes.end());
}

// Gives a put-away copy the state a fresh copy of its template has, asleep and outside the world.
GameObject* World::Refill(detail::PooledCopy& copy) {
    for (size_t i = 0, k = 0; i < copy.nodes.size(); ++i) {
        GameObject* d = copy.nodes[i];
        const GameObject* s = copy.sources[i];
        detail::AcquireIdentity(*d);
        for (auto& c : d->m_components) detail::AcquireIdentity(*c);
        copy.alive[i] = d;
        d->name = s->name;
        if (i == 0) d->name += "(Clone)";
        d->tag = s->tag;
        d->layer = s->layer;
        d->m_activeSelf = s->m_activeSelf;
        d->m_activeInHierarchy = false;
        d->m_template = false;
        d->m_destroyQueued = false;
        d->m_destroyed = false;
        d->m_scene = m_activeScene;
        *d->transform() = *s->transform();
        for (; k < copy.partEnd[i]; ++k) {
            Component* c = copy.parts[k];
            c->m_destroyed = false;
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                b->m_awoken = b->m_started = b->m_startQueued = b->m_onEnableCalled = false;
                b->m_mask = 0;
                b->m_listIndex = -1;
            }
            c->ClearRuntimeState();
        }
    }
    {
        detail::RemapScope scope(copy.table);
        for (size_t k = 0; k < copy.parts.size(); ++k)
            if (copy.parts[k] != copy.parts[k]->transform())
                copy.parts[k]->CopyFrom(*copy.sourceParts[k]);
    }
    for (GameObject* d : copy.nodes) {
        d->m_worldIndex = m_objects.size();
        m_objects.push_back(d);
    }
    GameObject* root = copy.nodes.front();
    root->m_pooledCopy = &copy;
    return root;
}

namespace {

// The copy is destroyed whole: every node made is still there, under the parent it was made
// under, with the components it was made with.
bool Intact(const detail::PooledCopy& copy) {
    for (size_t i = 0, k = 0; i < copy.nodes.size(); ++i) {
        GameObject* n = copy.alive[i].get();
        if (n != copy.nodes[i]) return false;
        if (i > 0 && n->transform()->parent() != copy.parents[i]) return false;
        const auto& comps = n->components();
        if (comps.size() != copy.partEnd[i] - k) return false;
        for (auto& c : comps)
            if (c.get() != copy.parts[k++]) return false;
    }
    return true;
}

}  // namespace

void World::FreeSubtree(const std::vector<Ref<GameObject>>& nodes) {
    // Children first, so each transform still finds its parent when it unlinks itself.
    if (!m_pools) {
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
            if (GameObject* g = it->get()) FreeObject(g);
        return;
    }
    auto& ending = m_pools->ending;
    ending.clear();
    for (auto& r : nodes) {
        GameObject* g = r.get();
        if (!g || !g->m_pooledCopy) continue;
        auto it = m_pools->live.find(g);
        if (it == m_pools->live.end() || it->second.get() != g->m_pooledCopy) {
            g->m_pooledCopy = nullptr;
            continue;
        }
        detail::PooledCopy& copy = *g->m_pooledCopy;
        copy.keep = !m_shuttingDown && Intact(copy);
        if (copy.keep)
            for (GameObject* n : copy.nodes) n->m_putAway = true;
        ending.push_back(&copy);
    }
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        GameObject* g = it->get();
        if (!g) continue;
        if (g->m_hasCopyPool) DropCopyPool(*g);
        if (g->m_putAway)
            PutAway(*g);
        else
            FreeObject(g);
    }
    for (detail::PooledCopy* copy : ending) {
        auto entry = m_pools->live.extract(copy->nodes.front());
        if (!copy->keep) continue;  // its objects were freed above
        for (GameObject* n : copy->nodes) n->m_putAway = false;
        auto pool = m_pools->byOriginal.find(copy->original);
        if (pool == m_pools->byOriginal.end() || pool->second.original.get() != copy->original ||
            copy->original->GetInstanceID() != copy->originalId) {
            DeleteIdle(*copy);
            continue;
        }
        pool->second.idle.push_back(std::move(entry.mapped()));
    }
    ending.clear();
}

// What freeing does, but the object is kept: out of the world's lists, its identity given up.
void World::PutAway(GameObject& g) {
    for (auto& c : g.m_components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->m_listIndex >= 0) {
            m_behaviours[size_t(b->m_listIndex)] = nullptr;
            b->m_listIndex = -1;
            m_behavioursDirty = true;
        }
    size_t idx = g.m_worldIndex;
    if (idx < m_objects.size() && m_objects[idx] == &g) {
        m_objects[idx] = m_objects.back();
        m_objects[idx]->m_worldIndex = idx;
        m_objects.pop_back();
    }
    Transform* t = g.transform();
    if (g.m_pooledCopy && t->m_parent) {
        auto& sib = t->m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), t), sib.end());
        t->m_parent = nullptr;
    }
    // In the order deletion gives them up: components last to first, then the object.
    for (auto it = g.m_components.rbegin(); it != g.m_components.rend(); ++it)
        detail::ReleaseIdentity(**it);
    detail::ReleaseIdentity(g);
}

void World::DropCopyPool(const GameObject& original) {
    const_cast<GameObject&>(original).m_hasCopyPool = false;
    auto it = m_pools->byOriginal.find(&original);
    if (it == m_pools->byOriginal.end()) return;
    for (auto& copy : it->second.idle) DeleteIdle(*copy);
    m_pools->byOriginal.erase(it);
}

void World::DeleteIdle(detail::PooledCopy& copy) {
    for (auto it = copy.nodes.rbegin(); it != copy.nodes.rend(); ++it) delete *it;
    copy.nodes.clear();
}

}  // namespace tf
