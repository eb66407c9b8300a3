/*
 * Maps each asset kind to its callbacks in one mutex-guarded table. MayExist and Load copy the
 * callback out under the lock and call it after unlocking, so callbacks may use the registry
 * themselves.
 */
#include <map>
#include <mutex>

#include "engine/scene/AssetRef.h"

namespace tf {
namespace {

struct Kind {
    AssetRegistry::Loader load;
    AssetRegistry::Exists exists;
};

struct Kinds {
    std::mutex mutex;
    std::map<std::string, Kind> byName;
};

// Built on first use, so a kind can be registered from another file's static initializer, whatever
// the order.
Kinds& Reg() {
    static Kinds k;
    return k;
}

}  // namespace

void AssetRegistry::RegisterKind(const std::string& kind, Loader load, Exists exists) {
    std::lock_guard lock(Reg().mutex);
    // Registering a kind again replaces both of its callbacks.
    Reg().byName[kind] = Kind{std::move(load), std::move(exists)};
}

void AssetRegistry::UnregisterKind(const std::string& kind) {
    std::lock_guard lock(Reg().mutex);
    Reg().byName.erase(kind);
}

bool AssetRegistry::HasKind(const std::string& kind) {
    std::lock_guard lock(Reg().mutex);
    return Reg().byName.count(kind) > 0;
}

bool AssetRegistry::MayExist(const std::string& kind, const std::string& name) {
    // Copied so that the test stays valid even if the kind is unregistered while it runs.
    Exists exists;
    {
        std::lock_guard lock(Reg().mutex);
        auto it = Reg().byName.find(kind);
        if (it == Reg().byName.end()) return false;
        exists = it->second.exists;
    }
    return !exists || exists(name);
}

std::shared_ptr<void> AssetRegistry::Load(const std::string& kind, const std::string& name,
                                          std::string& error) {
    Loader load;
    {
        std::lock_guard lock(Reg().mutex);
        auto it = Reg().byName.find(kind);
        if (it == Reg().byName.end()) {
            error = "no loader for asset kind '" + kind + "'";
            return nullptr;
        }
        load = it->second.load;
    }
    // Outside the lock: a loader may load other assets.
    std::shared_ptr<void> asset = load(name, error);
    // A loader's own message is kept; this one only fills a gap.
    if (!asset && error.empty()) error = "cannot load " + kind + " '" + name + "'";
    return asset;
}

}  // namespace tf
