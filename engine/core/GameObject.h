// Scene objects: a name, tag, layer, active flag, one Transform and a list of components.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace tf {

class World;
namespace detail {
struct PooledCopy;
}

class GameObject final : public Object {
public:
    // A new, active root object in the current world's active scene.
    static GameObject* Create(const std::string& name = "GameObject");
    // A template (prefab): never awoken, never updated, invisible to look-ups; only copied by
    // Instantiate.
    static GameObject* CreateTemplate(const std::string& name);

    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() const { return m_transform; }
    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);
    bool CompareTag(const std::string& t) const { return tag == t; }
    bool isTemplate() const { return m_template; }
    // Its removal is being carried out: callbacks running now must not attach anything to it.
    bool beingDestroyed() const { return m_destroyed; }
    // Scene this object belongs to; kPersistentScene after DontDestroyOnLoad.
    int sceneHandle() const;
    static constexpr int kPersistentScene = -1;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyed) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyed) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    Component* GetComponentByTypeName(const std::string& typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Active, non-template object with that tag, or null.
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
    // Active object with that name, or null.
    static GameObject* Find(const std::string& name);

private:
    friend class World;
    friend class Transform;
    explicit GameObject(World& world, std::string name, bool isTemplate);
    void OnParentChanged();
    // Recomputes activeInHierarchy for this subtree and delivers the resulting callbacks.
    void RefreshActive();

    World* m_world;
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_template = false;
    bool m_destroyQueued = false;
    bool m_destroyed = false;
    int m_scene = 0;
    size_t m_worldIndex = 0;
    detail::PooledCopy* m_pooledCopy = nullptr;  // root of a recycled copy: its record
    bool m_hasCopyPool = false;                  // copies of it are recycled
    bool m_putAway = false;                      // scratch while its subtree is freed
};

// Depth first, the object itself first, then its children in order; recursive so that a lookup
// (often made every frame) allocates nothing.
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy() && !isTemplate()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const Transform* child : transform()->children())
        if (T* t = child->gameObject()->template GetComponentInChildren<T>(includeInactive))
            return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::vector<const GameObject*> stack{this};
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        if (!includeInactive && !g->activeInHierarchy() && !g->isTemplate()) continue;
        for (T* t : g->GetComponents<T>()) out.push_back(t);
        const auto& ch = g->transform()->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform(); t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return m_gameObject ? m_gameObject->GetComponent<T>() : nullptr;
}

}  // namespace tf
