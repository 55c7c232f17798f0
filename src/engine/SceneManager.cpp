/*
 * Scene loads reach Activate by two routes: LoadScene fetches the JSON on the calling thread and
 * hands the swap to Runtime::AtEndOfFrame, while LoadSceneAsync parses on a worker and leaves an
 * operation in a list that a system takes from at frame start. Activate removes the old scenes in
 * single mode, builds the new objects and raises the events. Scenes are passed around by the
 * handle of their Runtime record.
 */
#include "engine/SceneManager.hpp"

#include "engine/Assets.hpp"
#include "engine/Json.hpp"
#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"
#include "engine/Workers.hpp"


namespace engine::SceneManager {
namespace {

Event<Scene, Scene>& ActiveChanged() {
    static Event<Scene, Scene> e;
    return e;
}
Event<Scene, LoadSceneMode>& Loaded() {
    static Event<Scene, LoadSceneMode> e;
    return e;
}
Event<Scene>& Unloaded() {
    static Event<Scene> e;
    return e;
}

// Builds the scene now: the old scenes go first in single mode.
void Activate(const std::string& name, LoadSceneMode mode, const Json& json) {
    Runtime& rt = Runtime::Get();
    // Read before any record is removed, since ActiveChanged reports it at the very end.
    Scene previous{rt.activeSceneHandle()};
    if (mode == LoadSceneMode::Single) {
        // LoadedScenes returns its own vector, so removing records inside the loop does not
        // disturb the walk.
        for (int h : rt.LoadedScenes()) {
            rt.UnloadSceneObjects(h);
            rt.RemoveSceneRecord(h);
            Unloaded().Invoke(Scene{h});
        }
    }
    int handle = rt.CreateSceneRecord(name);
    if (mode == LoadSceneMode::Single) {
        // Set before the build, so code run by BuildObjects already sees the new scene as active,
        // though ActiveChanged is raised only after Loaded.
        rt.SetActiveScene(handle);
        rt.ResetLevelTime();
    }
    const Json empty = Json::array();
    const Json* objects = js::Find(json, "objects");
    if (!json.is_object()) Log::Error(name + ": a scene file is an object {\"objects\": [...]}; found " + JsonTypeName(json));
    Assets::BuildObjects(objects ? *objects : empty, name, handle);
    Scene scene{handle};
    Loaded().Invoke(scene, mode);
    if (mode == LoadSceneMode::Single) ActiveChanged().Invoke(previous, scene);
}

class AsyncSceneLoad : public AsyncOperation {
public:
    std::string name;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::shared_ptr<const Json> json;
    Workers::Job worker;
    // Set on the main thread even when the parse gave nothing usable; a null json tells the two
    // cases apart.
    bool parsed = false;
    // A run may end with a parse in flight: it is waited for.
    ~AsyncSceneLoad() override { worker.Wait(); }
};

class SceneLoader final : public System {
public:
    SceneLoader() { Runtime::Get().AddSystem(this); }
    int Order() const override { return -90; }
    void OnFrameStart() override {
        if (loads_.empty()) {
            Sleep(SystemPhase::FrameStart);  // woken by the next load
            return;
        }
        // One activation per frame, in the order asked for (the parses were handed over by the
        // main-thread queue at this frame's start).
        if (loads_.front()->parsed && loads_.front()->allowSceneActivation) {
            auto l = loads_.front();
            // Erased before Activate, whose listeners may call LoadSceneAsync and grow this list;
            // the copied pointer keeps the operation alive.
            loads_.erase(loads_.begin());
            if (l->json) Activate(l->name, l->mode, *l->json);
            l->Complete();
        }
    }
    void OnReset() override {
        for (auto& l : loads_)
            l->worker.Wait();
        loads_.clear();
    }
    std::vector<std::shared_ptr<AsyncSceneLoad>> loads_;
    int pendingAtOnce = 0;
};

SceneLoader& Loader() {
    static SceneLoader loader;
    return loader;
}

}  // namespace

bool LoadScene(const std::string& name, LoadSceneMode mode) {
    auto json = Assets::SceneJson(name);
    if (!json) {
        Log::Error("missing scene: " + name);
        return false;
    }
    if (!Assets::CheckFormat(*json, name)) return false;
    // Counted before queuing, because outside a frame the swap runs at once and takes the count
    // down again.
    Loader().pendingAtOnce++;
    Runtime::Get().AtEndOfFrame([name, mode, json] {
        Loader().pendingAtOnce--;
        Activate(name, mode, *json);
    });
    return true;
}

AsyncOperationPtr LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (!Assets::SceneExists(name)) {
        Log::Error("missing scene: " + name);
        return nullptr;
    }
    auto op = std::make_shared<AsyncSceneLoad>();
    op->name = name;
    op->mode = mode;
    op->progress = 0.f;
    AsyncSceneLoad* raw = op.get();
    // Parsed off the main thread and handed over at the next frame start, which waits for it.
    MainThreadQueue::Hold hold = MainThreadQueue::Begin("the parse of the scene " + name, true);
    std::function<void()> parsed = [op] {
        // The job enqueues this callback before it has returned, so wait for its end before
        // touching json.
        op->worker.Wait();
        if (op->json && !Assets::CheckFormat(*op->json, op->name)) op->json = nullptr;
        op->parsed = true;
        op->progress = 0.9f;
    };
    op->worker = Workers::Run([raw, name, hold = std::move(hold), parsed = std::move(parsed)]() mutable {
        MainThreadQueue::Working working(std::move(hold));
        raw->json = Assets::SceneJson(name);
        MainThreadQueue::Enqueue(std::move(parsed));
    });
    Loader().loads_.push_back(op);
    // The loader sleeps once it finds the list empty; without this wake the new entry would not be
    // looked at.
    Loader().Wake(SystemPhase::FrameStart);
    return op;
}

bool UnloadScene(const Scene& scene) {
    Runtime& rt = Runtime::Get();
    if (!rt.SceneLoaded(scene.handle) || scene.handle == Runtime::kDontDestroyScene) return false;
    rt.AtEndOfFrame([h = scene.handle] {
        Runtime& r = Runtime::Get();
        r.UnloadSceneObjects(h);
        r.RemoveSceneRecord(h);
        Unloaded().Invoke(Scene{h});
    });
    return true;
}

Scene GetActiveScene() { return Scene{Runtime::Get().activeSceneHandle()}; }

bool SetActiveScene(const Scene& scene) {
    Runtime& rt = Runtime::Get();
    if (!rt.SceneLoaded(scene.handle) || scene.handle == Runtime::kDontDestroyScene) return false;
    Scene previous = GetActiveScene();
    // Already active counts as success, but raises no event.
    if (previous == scene) return true;
    rt.SetActiveScene(scene.handle);
    ActiveChanged().Invoke(previous, scene);
    return true;
}

Scene GetSceneByName(const std::string& name) {
    for (int h : Runtime::Get().LoadedScenes())
        if (Runtime::Get().SceneName(h) == name) return Scene{h};
    // Handle 0 means no match, as Runtime's handle counter starts at 1. With duplicate names the
    // first loaded match wins.
    return Scene{0};
}

int sceneCount() { return static_cast<int>(Runtime::Get().LoadedScenes().size()); }

bool ReloadActiveScene() { return LoadScene(GetActiveScene().name(), LoadSceneMode::Single); }

// An operation held back by allowSceneActivation still counts as loading.
bool IsLoading() { return !Loader().loads_.empty() || Loader().pendingAtOnce > 0; }

Event<Scene, Scene>& activeSceneChanged() { return ActiveChanged(); }
Event<Scene, LoadSceneMode>& sceneLoaded() { return Loaded(); }
Event<Scene>& sceneUnloaded() { return Unloaded(); }

}  // namespace engine::SceneManager
