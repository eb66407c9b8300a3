// The game's settings: the built-in defaults, then content/settings.json, then the player's
// override file (settings.json in the data folder, or the file given with --settings).
// Each file may set any subset; an unknown name or a value of the wrong type is reported with
// the setting's name and the file, and ignored. Addresses, identifiers and keys live only in
// these files, never in code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Reachability.h"

namespace tf {

struct Settings {
    std::string applicationId;      // the application's identifier
    std::string configServer;       // base address of the remote configuration server
    std::string privacyPolicyPage;  // opened by the consent panel
    std::string developerPage;      // the maker's page in the store
    std::string gamePage;           // this game's page in the store
    std::string analyticsEndpoint;  // where analytics events are sent
    bool adsTestMode = true;        // ad networks serve test ads only
    ReachabilityOverride reachability = ReachabilityOverride::Auto;
    int windowWidth = 1280;
    int windowHeight = 720;
    std::string language;             // empty: the first run chooses English
    bool allowCleartextHttp = false;  // http to hosts other than loopback
    int textureBudgetMiB = 512;       // memory for all decoded pictures together
    bool recordSessions = true;       // the windowed game records each session in the data folder

    static constexpr const char* kFileName = "settings.json";

    // Applies the settings found in a file. A missing file is fine unless `required`.
    // Returns false when the file was required and missing, or is not valid JSON.
    bool MergeFile(const std::string& path, bool required);
    // Applies settings from JSON text; `source` names it in the log lines.
    bool MergeJson(std::string_view text, const std::string& source);

    // Defaults, then <contentDir>/settings.json, then <dataDir>/settings.json, then
    // `overrideFile` when given.
    static Settings Load(const std::string& contentDir, const std::string& dataDir,
                         const std::string& overrideFile = {});

    // The process-wide settings; SetCurrent also applies the reachability override.
    static const Settings& Current();
    static void SetCurrent(const Settings& settings);
};

}  // namespace tf
