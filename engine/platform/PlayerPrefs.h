// The process-wide preference store as the game's code addresses it: static calls by key.
// The application opens it once in its data folder (PlayerPrefs::Open); until then, or when the
// folder cannot be written, a memory-only store keeps the game running (and says so in the log),
// holding the saved values when they can still be read.
// The engine calls Sync() at its sync points: level end, pause / focus loss, quit.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/PreferenceStore.h"

namespace tf {

class PlayerPrefs {
public:
    // Opens the store in `dataDir`; on failure logs why and keeps a memory-only store, with the
    // saved values unless another process holds the store. True when changes are kept.
    static bool Open(const std::string& dataDir);
    // Replaces the process-wide store (tests); null installs an empty memory store.
    static void Use(std::unique_ptr<PreferenceStore> store);
    // Syncs and closes the store; later calls use a fresh memory store.
    static void Close();
    static PreferenceStore& Store();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    static bool HasKey(const std::string& key);
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void Sync();
};

}  // namespace tf
