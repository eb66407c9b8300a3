/*
 * Builds the settings by laying JSON files over the defaults and keeps one copy for the whole
 * process. Load merges the files in turn; MergeJson looks up each member in the Readers table and
 * lets the reader found there check the value and store it. A reader returns an empty string when
 * it applied the value, or else a description of what it expected, which MergeJson logs. A bad
 * value thus costs its own setting and not the rest of the file. Load does not publish its result:
 * SetCurrent does, and also passes the reachability setting on.
 */
#include "engine/platform/Settings.h"

#include <algorithm>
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
// Holds the defaults of Settings until SetCurrent is first called.
Settings g_current;

// One setting: how to read it from JSON; empty result means applied, else what was expected.
using Reader = std::function<std::string(Settings&, const Json&)>;

// Captures a pointer to a member, not to an object, so one reader serves whichever Settings it is
// handed. An empty text is accepted and replaces the earlier value.
Reader Text(std::string Settings::*field) {
    return [field](Settings& s, const Json& v) -> std::string {
        if (!v.is_string()) return "text";
        s.*field = v.get<std::string>();
        return {};
    };
}

// Strict on type: 1 and "true" are refused, and the field keeps what it had.
Reader Flag(bool Settings::*field) {
    return [field](Settings& s, const Json& v) -> std::string {
        if (!v.is_boolean()) return "true or false";
        s.*field = v.get<bool>();
        return {};
    };
}

// Both bounds are included and must themselves fit in an int, because the check is done in long
// long and the value is then narrowed. The captures are copies, since the reader outlives this
// call in the static table.
Reader Whole(int Settings::*field, long long low, long long high, std::string unit) {
    return [=](Settings& s, const Json& v) -> std::string {
        // The type test comes first because get would throw on a text. A number written with a
        // fraction, such as 1280.0, is not an integer to the JSON library and is refused too.
        if (!v.is_number_integer() || v.get<long long>() < low || v.get<long long>() > high)
            return "a whole number of " + unit + " from " + std::to_string(low) + " to " +
                   std::to_string(high);
        s.*field = int(v.get<long long>());
        return {};
    };
}

// The names an "ads" object may set in its "units" object.
const char* const kUnitNames[] = {
    "admobTestInterstitial",       "admobTestRewarded",       "admobTestBanner",
    "audienceTestInterstitial",    "audienceTestRewarded",    "vungleAppId",
    "vungleInterstitialPlacement", "vungleRewardedPlacement", "vungleSharedPlacement",
};

// The "ads" object: each member checked as the top-level settings are; a wrong one is reported
// and the rest still apply.
std::string ReadAds(Settings& s, const Json& v) {
    // Leaves before anything in `s.ads` is changed.
    if (!v.is_object()) return "an object";
    AdsSettings& a = s.ads;
    // is_number comes first so that the comparisons see numbers only. Whole numbers such as 0 and
    // 1 pass as well.
    auto fraction = [](const Json& x) { return x.is_number() && x >= 0.0 && x <= 1.0; };
    auto seconds = [](const Json& x) { return x.is_number() && x >= 0.0 && x <= 600.0; };
    std::string bad;
    // Gathers complaints into one text, parted by "; ", because a reader can return just one
    // string.
    auto fail = [&bad](const std::string& what) { bad += (bad.empty() ? "" : "; ") + what; };
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        const Json& x = it.value();
        if (k == "fillRate") {
            if (fraction(x))
                a.fillRate = x.get<double>();
            else
                fail("'fillRate' must be a number from 0 to 1");
        } else if (k == "fillBy") {
            // Entries are merged one by one: networks named by an earlier file and not here keep
            // their rates. The network names themselves are not checked.
            if (!x.is_object())
                fail("'fillBy' must be an object of network names and numbers");
            else
                for (auto n = x.begin(); n != x.end(); ++n)
                    if (fraction(n.value()))
                        a.fillBy[n.key()] = n.value().get<double>();
                    else
                        fail("'fillBy." + n.key() + "' must be a number from 0 to 1");
        } else if (k == "latencySeconds") {
            if (seconds(x))
                a.latencySeconds = x.get<double>();
            else
                fail("'latencySeconds' must be seconds from 0 to 600");
        } else if (k == "rewardSeconds") {
            if (seconds(x))
                a.rewardSeconds = x.get<double>();
            else
                fail("'rewardSeconds' must be seconds from 0 to 600");
        } else if (k == "seed") {
            if (x.is_number_integer())
                a.seed = int(x.get<long long>());
            else
                fail("'seed' must be a whole number");
        } else if (k == "inspector" || k == "childDirected") {
            if (x.is_boolean())
                (k == "inspector" ? a.inspector : a.childDirected) = x.get<bool>();
            else
                fail("'" + k + "' must be true or false");
        } else if (k == "units") {
            if (!x.is_object())
                fail("'units' must be an object of texts");
            else
                for (auto n = x.begin(); n != x.end(); ++n) {
                    // Compares by content, since key() is a std::string. Unlike the networks in
                    // 'fillBy', an unlisted name is refused, so a misspelt unit shows up in the
                    // log.
                    const bool known = std::find(std::begin(kUnitNames), std::end(kUnitNames),
                                                 n.key()) != std::end(kUnitNames);
                    if (known && n.value().is_string())
                        a.units[n.key()] = n.value().get<std::string>();
                    else
                        fail("'units." + n.key() + "' must be a known unit name with a text");
                }
        } else {
            fail("'" + k + "' is unknown");
        }
    }
    // Worded to follow "must be " in MergeJson's warning. A fillRate of 2 gives "an object of
    // known ad settings, but 'fillRate' must be a number from 0 to 1".
    return bad.empty() ? bad : "an object of known ad settings, but " + bad;
}

// Built on the first call and shared afterwards; C++ makes that first build safe across threads. A
// new setting needs an entry here, or MergeJson reports it as unknown.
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
             // A value that isn't text and a text ParseOverride doesn't know both end as nullopt,
             // so one check covers them.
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
        {"ads", ReadAds},
    };
    return readers;
}

}  // namespace

// Changes just the settings that `text` names and leaves the others as they were, which is what
// lets files be layered. The result tells whether the text was an object of settings at all: it is
// true even if single settings were refused.
bool Settings::MergeJson(std::string_view text, const std::string& source) {
    // The last argument turns exceptions off, so broken JSON comes back as a discarded value,
    // tested next.
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        Log::Error("settings: ", source, " is not valid JSON; its settings are ignored");
        return false;
    }
    // Valid JSON can also be a list or a bare number, which has no named members to look up.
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
        // A missing optional file counts as success, a missing required one as failure.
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
    // Later files win, setting by setting. If the content file says windowWidth 1280 and the data
    // folder's says 1920, the result is 1920, and it stays so unless the override file names
    // windowWidth too. The results of MergeFile are not needed here: a failure has been logged and
    // leaves `s` as the earlier files made it.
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
        // The inner block frees the lock before Reachability is called, so g_mutex is not held
        // while another module runs.
        std::lock_guard lock(g_mutex);
        g_current = settings;
    }
    // IsReachable reads its own override and not g_current, so without this call the
    // "reachability" setting would be stored but have no effect.
    Reachability::SetOverride(settings.reachability);
}

}  // namespace tf
