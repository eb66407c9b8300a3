// The build list, and scene and template files read from the content source and handed to the
// validator (SceneValidator.cpp); parsed templates are cached. Nothing here touches the world,
// so it runs on the loader's worker thread as well as in the scene check.
#include "engine/scene/ContentStore.h"

#include "engine/scene/detail/SceneDoc.h"
#include "engine/scene/detail/SceneValidator.h"

namespace tf {
namespace scene_detail {
namespace {

// A name becomes a single file name under "scenes/" or "templates/", so separators, which would
// lead into another folder, are refused along with the empty name and the dot names.
bool ValidName(const std::string& n) {
    return !n.empty() && n.find('/') == std::string::npos && n.find('\\') == std::string::npos &&
           n != "." && n != "..";
}

}  // namespace
}  // namespace scene_detail

using scene_detail::Doc;
using scene_detail::Json;

// Reads the build list once. Problems are collected in m_buildErrors instead of being thrown; a
// file that cannot be read or parsed, or that has no scene list, leaves m_buildScenes empty.
ContentStore::ContentStore(std::shared_ptr<ContentSource> source) : m_source(std::move(source)) {
    const std::string file = m_source->DisplayPath("build.json");
    std::string text, error;
    if (!m_source->Read("build.json", text, error)) {
        m_buildErrors.push_back(error);
        return;
    }
    Json j;
    try {
        // The last two arguments make the parser throw on bad input and skip comments in the file.
        j = Json::parse(text, nullptr, true, true);
    } catch (const Json::exception& e) {
        m_buildErrors.push_back(file + ": malformed JSON: " + e.what());
        return;
    }
    // The order matters: indexing a value that is not an object would throw, outside the try block
    // above.
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        m_buildErrors.push_back(file + ": /scenes: expected list of scene names");
        return;
    }
    // An unknown key is reported, but the scene list is still used.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "scenes")
            m_buildErrors.push_back(file + ": /" + it.key() + ": unknown key");
    const Json& scenes = j["scenes"];
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (!scenes[i].is_string() ||
            !scene_detail::ValidName(scenes[i].get_ref<const std::string&>())) {
            // The message gives the position in the file, whereas build indices count accepted
            // names only. With ["A", 5, "B"] the error names /scenes/1 and "B" gets build index 1.
            m_buildErrors.push_back(file + ": /scenes/" + std::to_string(i) +
                                    ": expected scene name, got " +
                                    scene_detail::Describe(scenes[i]));
            continue;
        }
        m_buildScenes.push_back(scenes[i].get<std::string>());
    }
}

ContentStore::~ContentStore() = default;

// For a name listed twice, the first position is returned; -1 means the scene is not in the list.
int ContentStore::BuildIndexOf(const std::string& sceneName) const {
    for (size_t i = 0; i < m_buildScenes.size(); ++i)
        if (m_buildScenes[i] == sceneName) return int(i);
    return -1;
}

std::shared_ptr<const Doc> ContentStore::ParseScene(const std::string& name) {
    const std::string rel = "scenes/" + name + ".json";
    // Checked before any read, so a bad name never reaches the source. As with a failed read
    // below, MakeDoc gets a null text and a message in place of content.
    if (!scene_detail::ValidName(name))
        return scene_detail::MakeDoc(*this, name, m_source->DisplayPath(rel), nullptr,
                                     "bad scene name '" + name + "'", false, {});
    std::string text, error;
    bool ok = m_source->Read(rel, text, error);
    return scene_detail::MakeDoc(*this, name, m_source->DisplayPath(rel), ok ? &text : nullptr,
                                 ok ? "" : "cannot load scene '" + name + "': " + error, false, {});
}

// Takes the text from the caller and reads nothing; the name is not checked here, and the path
// built from it serves for display.
std::shared_ptr<const Doc> ContentStore::ParseSceneText(const std::string& name,
                                                        const std::string& text) {
    return scene_detail::MakeDoc(*this, name, m_source->DisplayPath("scenes/" + name + ".json"),
                                 &text, "", false, {});
}

// Looks in the cache, then reads and parses without the lock, then stores the result. A slow read
// therefore does not hold up other threads that want cached templates. Results for bad names and
// failed reads are cached too, so a template file added later is not seen until
// ClearTemplateCache.
std::shared_ptr<const Doc> ContentStore::Template(const std::string& name,
                                                  const std::vector<std::string>& chain) {
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_templates.find(name); it != m_templates.end()) return it->second;
    }
    const std::string rel = "templates/" + name + ".json";
    std::shared_ptr<Doc> doc;
    std::vector<std::string> fullChain = chain;
    // The chain ends with this template exactly once: {"A"} with "B" becomes {"A", "B"}, and {"A",
    // "B"} with "B" stays as it is.
    if (fullChain.empty() || fullChain.back() != name) fullChain.push_back(name);
    if (!scene_detail::ValidName(name)) {
        doc = scene_detail::MakeDoc(*this, name, m_source->DisplayPath(rel), nullptr,
                                    "bad template name '" + name + "'", true, fullChain);
    } else {
        std::string text, error;
        bool ok = m_source->Read(rel, text, error);
        doc = scene_detail::MakeDoc(*this, name, m_source->DisplayPath(rel), ok ? &text : nullptr,
                                    ok ? "" : "cannot load template '" + name + "': " + error, true,
                                    fullChain);
    }
    std::lock_guard lock(m_mutex);
    // Two threads may have parsed the same template at once. try_emplace keeps the first one
    // stored, so both callers get the same Doc and the later copy is dropped.
    return m_templates.try_emplace(name, std::move(doc)).first->second;
}

// Bypasses the cache in both directions, and starts the chain with the template's own name.
std::shared_ptr<const Doc> ContentStore::ParseTemplateText(const std::string& name,
                                                           const std::string& text) {
    return scene_detail::MakeDoc(*this, name, m_source->DisplayPath("templates/" + name + ".json"),
                                 &text, "", true, {name});
}

// Docs already handed out stay valid, because their holders share ownership.
void ContentStore::ClearTemplateCache() {
    std::lock_guard lock(m_mutex);
    m_templates.clear();
}

}  // namespace tf
