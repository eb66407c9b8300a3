// The scene module's view of a content source: the build list, parsing and validation of scene
// and template files into plain data (safe on any thread), and a cache of parsed templates.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/scene/ContentSource.h"

namespace tf {

namespace scene_detail {
struct Doc;
}

class ContentStore {
public:
    explicit ContentStore(std::shared_ptr<ContentSource> source);
    ~ContentStore();

    const ContentSource& source() const { return *m_source; }

    // Scene names in build-index order, from build.json; errors reading it, if any.
    const std::vector<std::string>& buildScenes() const { return m_buildScenes; }
    const std::vector<std::string>& buildListErrors() const { return m_buildErrors; }
    // -1 when the scene is not in the build list.
    int BuildIndexOf(const std::string& sceneName) const;

    // Reads, parses and validates scenes/NAME.json. Any thread.
    std::shared_ptr<const scene_detail::Doc> ParseScene(const std::string& name);
    // Parses and validates scene text as if it were scenes/NAME.json.
    std::shared_ptr<const scene_detail::Doc> ParseSceneText(const std::string& name,
                                                            const std::string& text);
    // templates/NAME.json, parsed and validated once, then cached. Any thread. `chain` holds the
    // templates whose instances led here, for cycle detection.
    std::shared_ptr<const scene_detail::Doc> Template(const std::string& name,
                                                      const std::vector<std::string>& chain = {});
    std::shared_ptr<const scene_detail::Doc> ParseTemplateText(const std::string& name,
                                                               const std::string& text);
    void ClearTemplateCache();

private:
    std::shared_ptr<ContentSource> m_source;
    std::vector<std::string> m_buildScenes;
    std::vector<std::string> m_buildErrors;
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const scene_detail::Doc>> m_templates;
};

}  // namespace tf
