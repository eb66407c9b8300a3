#include "app/Services.h"

#include "engine/core/World.h"
#include "engine/loc/Localization.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Http.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"

#ifndef TRIFORM_DEFAULT_CONTENT_DIR
#define TRIFORM_DEFAULT_CONTENT_DIR "content"
#endif

namespace tf::app {

std::string ContentDir(const Options& o) {
    return o.contentDir.empty() ? std::string(TRIFORM_DEFAULT_CONTENT_DIR) : o.contentDir;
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
    DataFolder::SetPath(dir);
    Settings::SetCurrent(Settings::Load(ContentDir(o), dir, o.settingsFile));
    PlayerPrefs::Open(dir);
    return true;
}

void StartWorldServices(World& world, const Options& o) {
    world.AddSystem<HttpSystem>(HttpClientOptions{Settings::Current().allowCleartextHttp});
    Localization& loc = Localization::Instance();
    loc.LoadTables(ContentDir(o) + "/loc");
    loc.RestoreLanguage(Settings::Current().language);
}

void StopProcessServices() {
    PlayerPrefs::Close();
}

}  // namespace tf::app
