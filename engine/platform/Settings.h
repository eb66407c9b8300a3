// The game's settings: the built-in defaults, then content/settings.json, then the player's
// override file (settings.json in the data folder, or the file given with --settings).
// Each file may set any subset; an unknown name or a value of the wrong type is reported with
// the setting's name and the file, and ignored. Addresses, identifiers and keys live only in
// these files, never in code.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Reachability.h"

namespace tf {

// The ad network sandbox and the ad identifiers that are not part of the remote configuration.
struct AdsSettings {
    double fillRate = 1;                   // share of ad loads that get an ad, 0..1
    std::map<std::string, double> fillBy;  // per network name ("AdMob", ...), overrides fillRate
    double latencySeconds = 0.5;           // from a load request to its answer
    double rewardSeconds = 5;              // countdown of a rewarded test ad
    int seed = 1;                          // fill decisions
    bool inspector = false;                // the ad inspector overlay from the start
    bool childDirected = false;            // requests carry the child-directed tag
    // Test units and account texts by name (see kUnitNames in Settings.cpp).
    std::map<std::string, std::string> units;
    std::string Unit(const std::string& name) const {
        auto it = units.find(name);
        return it == units.end() ? std::string() : it->second;
    }
};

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
    AdsSettings ads;
    bool recordSessions = true;  // the windowed game records each session in the data folder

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
