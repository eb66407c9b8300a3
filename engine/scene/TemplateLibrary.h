// Stored templates of one world, loaded by name from the content store, built once and kept
// (persistent, never awoken) for instantiation.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/scene/ContentStore.h"

namespace tf {

class TemplateLibrary {
public:
    explicit TemplateLibrary(std::shared_ptr<ContentStore> store) : m_store(std::move(store)) {}

    // The template object, built on first use; null with `errors` filled if it cannot be.
    GameObject* Load(const std::string& name, std::vector<std::string>& errors);
    // A template whose build is under way (it names itself, directly or through others): its
    // root once created, else null.
    bool IsLoading(const std::string& name) const { return m_loading.count(name) > 0; }
    GameObject* Loaded(const std::string& name) const;
    ContentStore& store() { return *m_store; }
    const std::shared_ptr<ContentStore>& sharedStore() const { return m_store; }

private:
    std::shared_ptr<ContentStore> m_store;
    std::map<std::string, Ref<GameObject>> m_cache;
    std::map<std::string, Ref<GameObject>> m_loading;
};

}  // namespace tf
