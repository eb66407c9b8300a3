// How a scene gets from its file to live objects. Every load, at once or in the background,
// goes through the same five steps:
//
//  1. parse    ContentStore::ParseScene reads scenes/NAME.json through the ContentSource and
//              parses the JSON into a document (Doc).
//  2. validate in the same call, the validator walks the document against the type registry:
//              every type, field, value, method, reference and template name; field values are
//              read "dry" (ReadFields without an owner). Templates it names are parsed and
//              validated once and cached in the store. It lists what step 3 will need: templates,
//              references into persistent objects, assets. Errors stay in the document.
//              Steps 1 and 2 touch no scene object, so a background load runs them on a worker
//              thread (LoadSceneAsync); everything after runs on the main thread.
//  3. prepare  Activate() refuses a document with errors, then scene_detail::Prepare loads the
//              templates into the TemplateLibrary, checks the persistent objects referred to and
//              loads the assets. Any failure keeps the current scene (sceneLoadFailed).
//  4. build    the old scene's objects are destroyed (single mode), the new scene becomes the
//              active one, and the builder creates every object and component of the file,
//              instances of templates included.
//  5. fields   the builder reads each component's fields from the file (a second pass, so
//              references may point forward), activates the roots in file order (Awake,
//              OnEnable), and the manager raises sceneUnloaded, then sceneLoaded.
//
// A load by LoadScene happens at the end of the frame (OnEndOfFrame), all five steps at once. A
// background load is finished there too, once its worker is done and activation is allowed; in
// a lockstep world (World::lockstep) the end of the frame that asked for it waits for the worker,
// so the scene switches at the same frame on every machine.
#include "engine/scene/SceneManager.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "engine/scene/TemplateRef.h"
#include "engine/scene/detail/SceneBuilder.h"

namespace tf {

using scene_detail::Doc;
using scene_detail::DocErrors;

void AsyncOperation::WaitForBackgroundWork() const {
    if (m_result.valid()) m_result.wait();
}

SceneManager::SceneManager(std::shared_ptr<ContentSource> content)
    : m_store(std::make_shared<ContentStore>(std::move(content))),
      m_templates(std::make_unique<TemplateLibrary>(m_store)) {
    for (const std::string& e : m_store->buildListErrors()) Log::Error(e);
}

SceneManager::~SceneManager() {
    // Workers hold only plain data, but they must be over before the store goes.
    for (auto& op : m_async) op->WaitForBackgroundWork();
}

SceneManager& SceneManager::Install(World& world, const std::string& contentDir) {
    return Install(world, DirectoryContent(contentDir));
}

SceneManager& SceneManager::Install(World& world, std::shared_ptr<ContentSource> content) {
    if (SceneManager* existing = world.GetSystem<SceneManager>()) {
        Log::Warning("SceneManager is already installed in this world");
        return *existing;
    }
    return world.AddSystem<SceneManager>(std::move(content));
}

SceneManager* SceneManager::Current() {
    if (!World::HasCurrent()) return nullptr;
    return World::Current().GetSystem<SceneManager>();
}

namespace {

SceneManager* Require(const char* what) {
    SceneManager* sm = SceneManager::Current();
    if (!sm) Log::Error(what, ": no scene manager in this world (SceneManager::Install)");
    return sm;
}

}  // namespace

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (SceneManager* sm = Require("LoadScene")) {
        sm->m_pending = Request{name, mode};
        loadRequested.Raise(name);
    }
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    SceneManager* sm = Require("LoadScene");
    if (!sm) return;
    const auto& scenes = sm->m_store->buildScenes();
    if (buildIndex < 0 || size_t(buildIndex) >= scenes.size()) {
        Log::Error("LoadScene: build index ", buildIndex, " is out of range (the build list has ",
                   scenes.size(), " scenes)");
        return;
    }
    sm->m_pending = Request{scenes[size_t(buildIndex)], mode};
    loadRequested.Raise(sm->m_pending->name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name,
                                                             LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    op->m_scene = name;
    op->m_mode = mode;
    SceneManager* sm = Require("LoadSceneAsync");
    if (!sm) {
        op->m_done = op->m_failed = true;
        op->m_error = "no scene manager";
        return op;
    }
    loadRequested.Raise(name);
    // Only plain data crosses: the store (thread-safe) and the name.
    std::shared_ptr<ContentStore> store = sm->m_store;
    op->m_result =
        std::async(std::launch::async, [store, name] { return store->ParseScene(name); }).share();
    sm->m_async.push_back(op);
    return op;
}

Scene SceneManager::GetActiveScene() {
    SceneManager* sm = Current();
    return sm ? sm->m_active : Scene{};
}

int SceneManager::sceneCountInBuildSettings() {
    SceneManager* sm = Current();
    return sm ? int(sm->m_store->buildScenes().size()) : 0;
}

bool SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    loadRequested.Raise(name);
    auto doc = m_store->ParseScene(name);
    return Activate(World::Current(), *doc, mode);
}

void SceneManager::OnEndOfFrame(World& world) {
    if (m_pending) {
        Request r = std::move(*m_pending);
        m_pending.reset();
        auto doc = m_store->ParseScene(r.name);
        Activate(world, *doc, r.mode);
    }
    FinishBackgroundLoads(world);
}

void SceneManager::FinishBackgroundLoads(World& world) {
    // Background loads complete in request order; one switch per frame.
    while (!m_async.empty()) {
        auto op = m_async.front();
        if (!op->m_seenReady) {
            if (m_readyFrames && !m_readyFrames->empty()) {
                // Played back: ready at the recorded frame, however fast the worker is here.
                if (world.frameCount() < m_readyFrames->front()) break;
                m_readyFrames->pop_front();
                op->WaitForBackgroundWork();
            } else if (world.lockstep() || m_readyFrames) {
                // In lockstep the worker's speed must not show: this frame lasts until it is done.
                op->WaitForBackgroundWork();
            }
            if (op->m_result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) break;
            op->m_seenReady = true;
            if (onBackgroundReady) onBackgroundReady(world.frameCount());
        }
        const auto& doc = op->m_result.get();
        if (!DocErrors(*doc).empty()) {
            Fail(op->m_scene, DocErrors(*doc));
            op->m_failed = op->m_done = true;
            op->m_error = DocErrors(*doc).front();
            m_async.pop_front();
            continue;
        }
        op->m_progress = 0.9f;
        if (!op->allowSceneActivation) break;
        m_async.pop_front();
        if (Activate(world, *doc, op->m_mode)) {
            op->m_progress = 1.0f;
        } else {
            op->m_failed = true;
            op->m_error = m_lastErrors.empty() ? "load failed" : m_lastErrors.front();
        }
        op->m_done = true;
        break;
    }
}

void SceneManager::Fail(const std::string& scene, std::vector<std::string> errors) {
    for (const std::string& e : errors) Log::Error(e);
    Log::Error("scene '", scene, "' was not loaded; the current scene stays");
    m_lastErrors = std::move(errors);
    sceneLoadFailed.Raise(scene, m_lastErrors.empty() ? std::string() : m_lastErrors.front());
}

bool SceneManager::Activate(World& world, const Doc& doc, LoadSceneMode mode) {
    const std::string& name = scene_detail::DocName(doc);
    if (!DocErrors(doc).empty()) {
        Fail(name, DocErrors(doc));
        return false;
    }
    scene_detail::Prepared prepared;
    std::vector<std::string> errors;
    if (!scene_detail::Prepare(doc, *m_templates, prepared, errors)) {
        Fail(name, std::move(errors));
        return false;
    }
    const Scene previous = m_active;
    if (mode == LoadSceneMode::Single) {
        std::set<int> handles;
        for (GameObject* g : world.RootObjects(true))
            if (g->sceneHandle() != GameObject::kPersistentScene) handles.insert(g->sceneHandle());
        for (int h : handles) world.DestroySceneObjects(h);
    }
    Scene scene{name, m_store->BuildIndexOf(name), m_nextHandle++};
    const int activeBefore = world.activeSceneHandle();
    world.SetActiveSceneHandle(scene.handle);
    // The new scene is the active one while its objects wake up, so Awake sees its name.
    if (mode == LoadSceneMode::Single) m_active = scene;
    m_lastRoots = scene_detail::BuildScene(doc, *m_templates, prepared);
    if (mode != LoadSceneMode::Single) world.SetActiveSceneHandle(activeBefore);
    if (mode == LoadSceneMode::Single && previous.IsValid()) sceneUnloaded.Raise(previous);
    sceneLoaded.Raise(scene, mode);
    return true;
}

GameObject* Resources::LoadTemplate(const std::string& name) {
    SceneManager* sm = Require("Resources::LoadTemplate");
    if (!sm) return nullptr;
    std::vector<std::string> errors;
    GameObject* g = sm->templates().Load(name, errors);
    for (const std::string& e : errors) Log::Error(e);
    if (!g) Log::Error("Resources::LoadTemplate: template '", name, "' is not available");
    return g;
}

GameObject* TemplateRef::get() const {
    if (GameObject* g = object.get()) return g;
    if (name.empty()) return nullptr;
    SceneManager* sm = SceneManager::Current();
    if (!sm) return nullptr;
    if (sm->templates().IsLoading(name)) return sm->templates().Loaded(name);
    object = Resources::LoadTemplate(name);
    return object.get();
}

}  // namespace tf
