#include "engine/platform/Settings.h"

#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace tf {
namespace {

using Json = nlohmann::json;

std::mutex g_mutex;
Settings g_current;

// One setting: how to read it from JSON; empty result means applied, else what was expected.
using Reader = std::function<std::string(Settings&, const Json&)>;

Reader Text(std::string Settings::*field) {
    return [field](Settings& s, const Json& v) -> std::string {
        if (!v.is_string()) return "text";
        s.*field = v.get<std::string>();
        return {};
    };
}

Reader Flag(bool Settings::*field) {
    return [field](Settings& s, const Json& v) -> std::string {
        if (!v.is_boolean()) return "true or false";
        s.*field = v.get<bool>();
        return {};
    };
}

Reader Whole(int Settings::*field, long long low, long long high, std::string unit) {
    return [=](Settings& s, const Json& v) -> std::string {
        if (!v.is_number_integer() || v.get<long long>() < low || v.get<long long>() > high)
            return "a whole number of " + unit + " from " + std::to_string(low) + " to " +
                   std::to_string(high);
        s.*field = int(v.get<long long>());
        return {};
    };
}

const std::map<std::string, Reader>& Readers() {
    static const std::map<std::string, Reader> readers = {
        {"applicationId", Text(&Settings::applicationId)},
        {"configServer", Text(&Settings::configServer)},
        {"privacyPolicyPage", Text(&Settings::privacyPolicyPage)},
        {"developerPage", Text(&Settings::developerPage)},
        {"gamePage", Text(&Settings::gamePage)},
        {"analyticsEndpoint", Text(&Settings::analyticsEndpoint)},
        {"adsTestMode", Flag(&Settings::adsTestMode)},
        {"recordSessions", Flag(&Settings::recordSessions)},
        {"reachability",
         [](Settings& s, const Json& v) -> std::string {
             auto parsed =
                 v.is_string() ? Reachability::ParseOverride(v.get<std::string>()) : std::nullopt;
             if (!parsed) return "\"auto\", \"offline\" or \"online\"";
             s.reachability = *parsed;
             return {};
         }},
        {"windowWidth", Whole(&Settings::windowWidth, 64, 16384, "pixels")},
        {"windowHeight", Whole(&Settings::windowHeight, 64, 16384, "pixels")},
        {"language", Text(&Settings::language)},
        {"allowCleartextHttp", Flag(&Settings::allowCleartextHttp)},
        {"textureBudgetMiB", Whole(&Settings::textureBudgetMiB, 16, 65536, "MiB")},
    };
    return readers;
}

}  // namespace

bool Settings::MergeJson(std::string_view text, const std::string& source) {
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        Log::Error("settings: ", source, " is not valid JSON; its settings are ignored");
        return false;
    }
    if (!root.is_object()) {
        Log::Error("settings: ", source, " must hold an object of settings; ignored");
        return false;
    }
    const auto& readers = Readers();
    for (auto it = root.begin(); it != root.end(); ++it) {
        auto r = readers.find(it.key());
        if (r == readers.end()) {
            Log::Warning("settings: unknown setting '", it.key(), "' in ", source, " (ignored)");
            continue;
        }
        std::string expected = r->second(*this, it.value());
        if (!expected.empty())
            Log::Warning("settings: '", it.key(), "' in ", source, " must be ", expected,
                         " (ignored)");
    }
    return true;
}

bool Settings::MergeFile(const std::string& path, bool required) {
    if (!DataFolder::FileExists(path)) {
        if (required) Log::Error("settings: file ", path, " not found");
        return !required;
    }
    std::string text, error;
    if (!DataFolder::ReadFile(path, text, &error, size_t(1) << 20)) {
        Log::Error("settings: ", error);
        return false;
    }
    return MergeJson(text, path);
}

Settings Settings::Load(const std::string& contentDir, const std::string& dataDir,
                        const std::string& overrideFile) {
    Settings s;
    if (!contentDir.empty()) s.MergeFile(contentDir + "/" + kFileName, true);
    if (!dataDir.empty()) s.MergeFile(dataDir + "/" + kFileName, false);
    if (!overrideFile.empty()) s.MergeFile(overrideFile, true);
    return s;
}

const Settings& Settings::Current() {
    std::lock_guard lock(g_mutex);
    return g_current;
}

void Settings::SetCurrent(const Settings& settings) {
    {
        std::lock_guard lock(g_mutex);
        g_current = settings;
    }
    Reachability::SetOverride(settings.reachability);
}

}  // namespace tf
