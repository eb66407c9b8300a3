/*
 * Builds scene objects, attaches components to them and finds them by name or tag. An object owns
 * its components, and its Transform is made first and destroyed last. Attachments, active changes
 * and parent changes are handed on to the World, whose object list the static searches scan,
 * passing over templates and destroyed or inactive objects.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace tf {

GameObject* GameObject::Create(const std::string& name) {
    return World::Current().CreateObject(name, false);
}

GameObject* GameObject::CreateTemplate(const std::string& name) {
    return World::Current().CreateObject(name, true);
}

GameObject::GameObject(World& world, std::string n, bool isTemplate)
    : name(std::move(n)), m_world(&world), m_template(isTemplate) {
    // Added directly, since AttachComponent refuses any Transform.
    auto t = std::make_unique<Transform>();
    m_transform = t.get();
    t->m_gameObject = this;
    m_components.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go in reverse order; the Transform (first) goes last.
    while (!m_components.empty()) m_components.pop_back();
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    if (dynamic_cast<Transform*>(raw)) {
        Log::Error("GameObject '", name, "': a second Transform cannot be added");
        return m_transform;
    }
    // Owner and list entry are set before the world is told, so its response can find the
    // component on its object.
    raw->m_gameObject = this;
    m_components.push_back(std::move(component));
    m_world->OnComponentAttached(*this, *raw);
    return raw;
}

Component* GameObject::GetComponentByTypeName(const std::string& typeName) const {
    // Matches the exact type name; unlike GetComponent<T>, a base class name does not find a
    // derived component.
    for (auto& c : m_components)
        if (!c->m_destroyed && typeName == c->GetTypeName()) return c.get();
    return nullptr;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    RefreshActive();
}

int GameObject::sceneHandle() const {
    // The root's m_scene decides for the whole hierarchy, whatever a child's own field holds.
    const Transform* t = m_transform;
    while (t->parent()) t = t->parent();
    return t->gameObject()->m_scene;
}

void GameObject::OnParentChanged() {
    RefreshActive();
}

void GameObject::RefreshActive() {
    m_world->OnActiveChanged(*this);
}

GameObject* GameObject::FindWithTag(const std::string& t) {
    // The first match in list order wins, not necessarily the oldest: World::PutAway fills a gap
    // with the last entry.
    for (GameObject* g : World::Current().objects())
        if (!g->m_template && !g->m_destroyed && g->m_activeInHierarchy && g->tag == t) return g;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& t) {
    std::vector<GameObject*> out;
    for (GameObject* g : World::Current().objects())
        if (!g->m_template && !g->m_destroyed && g->m_activeInHierarchy && g->tag == t)
            out.push_back(g);
    return out;
}

GameObject* GameObject::Find(const std::string& n) {
    for (GameObject* g : World::Current().objects())
        if (!g->m_template && !g->m_destroyed && g->m_activeInHierarchy && g->name == n) return g;
    return nullptr;
}

Transform* Component::transform() const {
    return m_gameObject ? m_gameObject->transform() : nullptr;
}

const std::string& Component::tag() const {
    // Static, because a reference is returned and an unattached component has no tag to refer to.
    static const std::string kNone;
    return m_gameObject ? m_gameObject->tag : kNone;
}

bool Component::CompareTag(const std::string& t) const {
    return m_gameObject && m_gameObject->tag == t;
}

}  // namespace tf
