/*
 * Checks a whole content source by parsing and validating it without building any object, then
 * turns the outcome into messages and an exit code. CheckContent sends everything through one
 * ContentStore, templates before scenes, so a template is already cached when a scene names it.
 * RunSceneCheck wraps it for a directory and prints the report.
 */
#include "engine/scene/SceneCheck.h"

#include <algorithm>
#include <iostream>

#include "engine/scene/ContentStore.h"
#include "engine/scene/detail/SceneBuilder.h"

namespace tf {

SceneCheckReport CheckContent(std::shared_ptr<ContentSource> content) {
    SceneCheckReport report;
    ContentStore store(content);
    auto add = [&](const std::vector<std::string>& errors) {
        // The same message can come from several documents, so each distinct text is kept once, in
        // order of first appearance.
        for (const std::string& e : errors)
            if (std::find(report.errors.begin(), report.errors.end(), e) == report.errors.end())
                report.errors.push_back(e);
    };
    add(store.buildListErrors());
    // Counts build.json itself: 2 templates and 3 scenes give 6 files.
    ++report.files;
    for (const std::string& name : store.buildScenes())
        if (!content->Exists("scenes/" + name + ".json"))
            report.warnings.push_back(content->DisplayPath("build.json") + ": scene '" + name +
                                      "' is in the build list but " +
                                      content->DisplayPath("scenes/" + name + ".json") +
                                      " does not exist yet");
    for (const std::string& name : content->List("templates", ".json")) {
        ++report.files;
        add(scene_detail::DocErrors(*store.Template(name)));
    }
    for (const std::string& name : content->List("scenes", ".json")) {
        ++report.files;
        add(scene_detail::DocErrors(*store.ParseScene(name)));
    }
    return report;
}

int RunSceneCheck(const std::string& contentDir) {
    SceneCheckReport r = CheckContent(DirectoryContent(contentDir));
    for (const std::string& w : r.warnings) std::cerr << "warning: " << w << "\n";
    for (const std::string& e : r.errors) std::cerr << "error: " << e << "\n";
    std::cerr << "scene check: " << r.files << " files, " << r.errors.size() << " errors, "
              << r.warnings.size() << " warnings\n";
    return r.errors.empty() ? 0 : 1;
}

}  // namespace tf
