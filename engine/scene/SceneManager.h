// Scene loading: by name or build index at the end of a frame, or in the background with held
// activation; scene-loaded / scene-unloaded notifications; the active scene. One per world,
// installed as a world system with the content directory it reads from.
//
//   tf::SceneManager::Install(world, "content");
//   tf::SceneManager::LoadScene("MainMenu");          // carried out at the end of this frame
//   auto op = tf::SceneManager::LoadSceneAsync("MainScene");
//   op->allowSceneActivation = false;                 // progress stops at 0.9 until released
#pragma once

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/StaticEvent.h"
#include "engine/core/World.h"
#include "engine/scene/ContentSource.h"
#include "engine/scene/ContentStore.h"
#include "engine/scene/TemplateLibrary.h"

namespace tf {

enum class LoadSceneMode { Single, Additive };

struct Scene {
    std::string name;
    int buildIndex = -1;  // -1: not in the build list
    int handle = 0;       // 0: no scene
    bool IsValid() const { return handle != 0; }
};

// A background load. Its state changes only on the main thread, at the end of a frame: progress
// is 0 while the worker reads, parses and validates, 0.9 once that is over (and activation is
// held), 1 when the scene has been switched.
class AsyncOperation {
public:
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    // Main thread only. While false, a prepared load waits at progress 0.9.
    bool allowSceneActivation = true;

    bool failed() const { return m_failed; }
    const std::string& error() const { return m_error; }
    const std::string& sceneName() const { return m_scene; }
    // Blocks until the background part (reading, parsing, validation) is over. For tests and
    // tools that must not depend on how fast the worker is.
    void WaitForBackgroundWork() const;

private:
    friend class SceneManager;
    std::string m_scene;
    LoadSceneMode m_mode = LoadSceneMode::Single;
    float m_progress = 0;
    std::shared_future<std::shared_ptr<const scene_detail::Doc>> m_result;
    bool m_done = false;
    bool m_failed = false;
    bool m_seenReady = false;  // the end of a frame has found the background part over
    std::string m_error;
};

class SceneManager final : public WorldSystem {
public:
    explicit SceneManager(std::shared_ptr<ContentSource> content);
    ~SceneManager() override;

    static SceneManager& Install(World& world, const std::string& contentDir);
    static SceneManager& Install(World& world, std::shared_ptr<ContentSource> content);
    // The current world's scene manager, or null.
    static SceneManager* Current();

    // Requests a load, carried out at the end of the frame. A later request in the same frame
    // replaces an earlier one.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(
        const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static Scene GetActiveScene();
    static int sceneCountInBuildSettings();

    // Raised when a load is asked for (LoadScene, LoadSceneAsync, LoadSceneNow), with the name
    // asked for.
    static inline StaticEvent<std::string> loadRequested;
    // Raised after the new scene's Awake / OnEnable calls, before any of its Start calls.
    static inline StaticEvent<Scene> sceneUnloaded;
    static inline StaticEvent<Scene, LoadSceneMode> sceneLoaded;
    // Scene name and the first error, when a load fails (the previous scene stays).
    static inline StaticEvent<std::string, std::string> sceneLoadFailed;

    // Carries out a load at once, outside the frame: same steps as at the end of a frame.
    bool LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Errors of the last load that failed.
    const std::vector<std::string>& lastErrors() const { return m_lastErrors; }
    // Root objects the last load created, in file order.
    const std::vector<GameObject*>& lastLoadedRoots() const { return m_lastRoots; }

    ContentStore& content() { return *m_store; }
    TemplateLibrary& templates() { return *m_templates; }

    void OnEndOfFrame(World& world) override;

    // Told the frame at whose end each background load was first found ready, in request order
    // (a session recorder: outside lockstep that frame depends on the machine).
    std::function<void(long frame)> onBackgroundReady;
    // Makes the background loads ready at exactly these frames, in request order (a recorded
    // session played back): a load is not found ready earlier, and the frame named waits for
    // its worker. Loads past the list behave as in lockstep.
    void SetReadyFrames(std::deque<long> frames) { m_readyFrames = std::move(frames); }

private:
    struct Request {
        std::string name;
        LoadSceneMode mode;
    };
    bool Activate(World& world, const scene_detail::Doc& doc, LoadSceneMode mode);
    void FinishBackgroundLoads(World& world);
    void Fail(const std::string& scene, std::vector<std::string> errors);

    std::shared_ptr<ContentStore> m_store;
    std::unique_ptr<TemplateLibrary> m_templates;
    std::optional<Request> m_pending;
    std::deque<std::shared_ptr<AsyncOperation>> m_async;
    std::optional<std::deque<long>> m_readyFrames;
    Scene m_active;
    int m_nextHandle = 1;
    std::vector<std::string> m_lastErrors;
    std::vector<GameObject*> m_lastRoots;
};

}  // namespace tf
