/*
 * Checks the files named on the command line and sets up the process-wide state that a game run
 * reads. CheckCommandLineFiles comes first and leaves the current settings and data folder alone,
 * so a bad flag is reported before anything is opened. StartProcessServices then fixes the data
 * folder, loads the settings from it and opens the preferences there. StartLocalization reads the
 * current settings and so has to follow it; StopProcessServices ends the run.
 */
#include "app/Services.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/input/ScriptedInput.h"
#include "engine/loc/Localization.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/Texture.h"

#ifndef TRIFORM_DEFAULT_CONTENT_DIR
// Used only when the build defines no path; being relative, it is resolved against the working
// directory.
#define TRIFORM_DEFAULT_CONTENT_DIR "content"
#endif

namespace tf::app {
namespace {

// Why the settings reader refuses `path` (its own first error, without its prefix and its note
// that the file is ignored), or empty when the file can be used.
std::string SettingsFileError(const std::string& path) {
    if (!DataFolder::FileExists(path)) return "'" + path + "': no such file";
    std::string firstError;
    // The reader reports its reasons through the log, so a temporary sink picks up the first
    // error. The sink refers to a local string and must be removed before this function returns.
    const Log::SinkId sink = Log::AddSink([&firstError](const LogRecord& r) {
        if (r.level == LogLevel::Error && firstError.empty()) firstError = r.text;
    });
    // A throwaway object, so that testing the file does not change the current settings.
    Settings probe;
    const bool ok = probe.MergeFile(path, /*required=*/true);
    Log::RemoveSink(sink);
    if (ok) return {};
    if (firstError.empty()) return "'" + path + "' cannot be read";
    const std::string prefix = "settings: ";
    if (firstError.rfind(prefix, 0) == 0) firstError.erase(0, prefix.size());
    // Keeps only the reason: a logged text of the form "settings: X; Y" comes back as "X".
    if (const size_t cut = firstError.find(';'); cut != std::string::npos) firstError.resize(cut);
    return firstError;
}

}  // namespace

std::string ContentDir(const Options& o) {
    return o.contentDir.empty() ? std::string(TRIFORM_DEFAULT_CONTENT_DIR) : o.contentDir;
}

bool CheckCommandLineFiles(const Options& o, std::string* error) {
    namespace fs = std::filesystem;
    // `error` may be null; the failure is then told by the return value alone.
    auto fail = [error](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    const std::string content = ContentDir(o);
    std::error_code ec;
    // The error-code overloads return false where the others would throw, so a path that cannot be
    // examined is reported like a missing one.
    if (!fs::is_directory(content, ec)) return fail("--content: '" + content + "' is not a folder");
    if (!fs::is_regular_file(fs::path(content) / "build.json", ec))
        return fail("--content: '" + content + "' has no build list (build.json)");
    if (!o.scene.empty() &&
        !fs::is_regular_file(fs::path(content) / "scenes" / (o.scene + ".json"), ec))
        return fail("--scene: no scene '" + o.scene + "' in " + content + "/scenes");
    if (!o.settingsFile.empty()) {
        const std::string why = SettingsFileError(o.settingsFile);
        if (!why.empty()) return fail("--settings: " + why);
    }
    if (!o.inputFile.empty()) {
        std::string why;
        // Only whether the timeline loads matters here; the parsed result is dropped.
        if (!InputTimeline::LoadFile(o.inputFile, &why)) return fail("--input: " + why);
    }
    return true;
}

bool StartProcessServices(const Options& o, std::string* error) {
    const std::string dir = o.dataDir.empty() ? DataFolder::DefaultPath() : o.dataDir;
    if (dir.empty()) {
        if (error) *error = "no data folder: set --data-dir, XDG_DATA_HOME or HOME";
        return false;
    }
    std::string why;
    if (!DataFolder::EnsureDirectory(dir, &why)) {
        if (error) *error = "cannot use data folder '" + dir + "': " + why;
        return false;
    }
    // Set only once the folder is known to exist, since later code builds its paths from
    // DataFolder::Path().
    DataFolder::SetPath(dir);
    // Atomic writes leave their temporaries beside the file: the folder's own files, the
    // promotion picture cache and the session files.
    for (const std::string& folder : {dir, dir + "/promo_cache", dir + "/replays"})
        if (const int removed = DataFolder::RemoveStaleTemporaries(folder); removed > 0)
            Log::Info("Removed ", removed, " temporary files that killed runs left in ", folder);
    Settings::SetCurrent(Settings::Load(ContentDir(o), dir, o.settingsFile));
    // MiB to bytes: 256 becomes 268435456. The cast comes before the shift because 2048 MiB would
    // already overflow a 32-bit int.
    TextureBudget::SetLimit(size_t(Settings::Current().textureBudgetMiB) << 20);
    PlayerPrefs::Open(dir);
    return true;
}

void StartLocalization(const Options& o) {
    Localization& loc = Localization::Instance();
    loc.LoadTables(ContentDir(o) + "/loc");
    loc.RestoreLanguage(Settings::Current().language);
}

void StopProcessServices() {
    PlayerPrefs::Close();
}

}  // namespace tf::app
