/*
 * Keeps one process-wide store in a single slot and forwards each keyed call to it. Opening falls
 * back from the writable store to the saved values in memory, then to an empty memory store, so
 * the slot ends up filled either way.
 */
#include "engine/platform/PlayerPrefs.h"

#include "engine/core/Log.h"

namespace tf {
namespace {

std::unique_ptr<PreferenceStore>& Slot() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

}  // namespace

bool PlayerPrefs::Open(const std::string& dataDir) {
    // The lock counts per opened descriptor, so even this process would find the folder busy while
    // its old store lived.
    Slot().reset();  // release a previous store (and its lock) first
    auto r = PreferenceStore::Open(dataDir);
    if (r.store) {
        Slot() = std::move(r.store);
        return true;
    }
    // The game runs on what was saved when the folder only cannot be written (full, read-only);
    // a store another game holds is left to it.
    auto saved = r.busy ? PreferenceOpenResult{} : PreferenceStore::ReadSaved(dataDir);
    // A folder with no preference file also lands here, with 0 saved values.
    if (saved.store) {
        Log::Error("Preferences will not be kept after this run: ", r.error, "; running on the ",
                   saved.store->size(), " saved values, changes stay in memory");
        Slot() = std::move(saved.store);
        return false;
    }
    // Empty when the store was busy, because the read was skipped.
    if (!saved.error.empty())
        Log::Error("Preferences will not be kept after this run: ", r.error, "; ", saved.error);
    else
        Log::Error("Preferences will not be kept after this run: ", r.error);
    Slot() = PreferenceStore::InMemory();
    return false;
}

void PlayerPrefs::Use(std::unique_ptr<PreferenceStore> store) {
    Slot() = store ? std::move(store) : PreferenceStore::InMemory();
}

void PlayerPrefs::Close() {
    Slot().reset();
}

// The reference is valid only until the next Open, Use or Close replaces the store.
PreferenceStore& PlayerPrefs::Store() {
    auto& s = Slot();
    if (!s) s = PreferenceStore::InMemory();
    return *s;
}

int PlayerPrefs::GetInt(const std::string& key, int d) {
    // A key saved under another type gives `d`; nothing is converted.
    return Store().GetInt(key, d);
}
float PlayerPrefs::GetFloat(const std::string& key, float d) {
    return Store().GetFloat(key, d);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& d) {
    return Store().GetString(key, d);
}
bool PlayerPrefs::HasKey(const std::string& key) {
    return Store().HasKey(key);
}
void PlayerPrefs::SetInt(const std::string& key, int v) {
    // A failed save is logged by the store, and the new value still reads back during this run.
    Store().SetInt(key, v);
}
void PlayerPrefs::SetFloat(const std::string& key, float v) {
    Store().SetFloat(key, v);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& v) {
    Store().SetString(key, v);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    Store().DeleteKey(key);
}
void PlayerPrefs::Sync() {
    Store().Sync();
}

}  // namespace tf
