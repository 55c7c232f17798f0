#pragma once
// The runtime: owns every object, runs the frame, schedules routines and delayed calls.
#include "engine/AsyncOperation.hpp"
#include "engine/GameObject.hpp"
#include "engine/System.hpp"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct RoutineState {
    Routine::Handle handle{};
    Ref<Component> owner;
    Component* ownerRaw = nullptr;
    std::weak_ptr<RoutineState> self;
    std::weak_ptr<RoutineState> parent;  // waiting for this one
    bool running = false;
    bool done = false;
    bool stopped = false;
};

struct RuntimeConfig {
    bool headless = true;
    // Headless frames advance real time by this step, so runs are reproducible.
    double realStep = 1.0 / 60.0;
};

class Runtime {
public:
    // Called everywhere (time, input, every module): a load and a test once it exists.
    static Runtime& Get() {
        if (Runtime* r = instance_.load(std::memory_order_acquire)) [[likely]]
            return *r;
        return Make();
    }

    void Configure(const RuntimeConfig& config) { config_ = config; }
    const RuntimeConfig& config() const { return config_; }

    // One frame. Headless runs use the fixed real step; a window passes its measured delta.
    void Frame();
    void Frame(double realDelta);
    void RunFrames(int count);
    // Destroys every object, routine, scene and module state; time starts over.
    void Reset();
    // True while Reset takes everything down: a module may then free its whole state at once
    // instead of undoing it piece by piece for objects that are all going.
    bool tearingDown() const { return tearingDown_; }
    // Application pause or resume, delivered to every component.
    void SetApplicationPaused(bool paused);
    bool quitRequested() const { return quitRequested_; }
    void Quit() { quitRequested_ = true; }

    // A system's phases come from the hooks its type overrides.
    template <class S>
    void AddSystem(S* system) {
        if constexpr (std::is_same_v<S, System>) AddSystem(system, kAllSystemPhases);
        else AddSystem(static_cast<System*>(system), SystemPhases<S>());
    }
    void AddSystem(System* system, uint32_t phases);
    void RemoveSystem(System* system);

    // Objects.
    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr, int sceneHandle = 0);
    void Destroy(Object* object, float delay = 0.f);
    void DontDestroyOnLoad(GameObject* go);
    // The objects of every loaded scene and the survivors, roots in order.
    std::vector<GameObject*> RootObjects() const;
    size_t ObjectCount() const { return objects_.size(); }
    bool InFrame() const { return inFrame_; }
    // Frames begun since the process started (a reset does not go back), counted right
    // before the frame's first phase.
    uint64_t framesBegun() const { return framesBegun_; }
    // Grows whenever a component with collision or trigger hooks is added or freed (physics caches who listens).
    uint64_t listenerChanges() const { return listenerChanges_; }

    // Calls Awake/OnEnable for a freshly built tree (templates, scenes), once all of it exists.
    void ActivateTree(GameObject* root);
    void ActivateTrees(const std::vector<GameObject*>& roots);
    bool deferActivation = false;  // set while a loader builds several trees

    // Scenes.
    int CreateSceneRecord(const std::string& name);
    int activeSceneHandle() const { return activeScene_; }
    void SetActiveScene(int handle);
    std::string SceneName(int handle) const;
    bool SceneLoaded(int handle) const;
    void UnloadSceneObjects(int handle);
    void RemoveSceneRecord(int handle);
    std::vector<int> LoadedScenes() const;
    static constexpr int kDontDestroyScene = -1;
    void ResetLevelTime();
    // Work to run at the end of the frame (scene swaps asked for during a frame).
    void AtEndOfFrame(std::function<void()> fn);

    // Routines.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(const RoutineHandle& h);
    void StopAll(Component* owner);
    size_t RoutineCount() const;

    // Delayed calls.
    void AddInvoke(Component* c, const std::string& method, float delay, float repeat);
    void CancelInvokes(Component* c, const std::string* method);
    bool IsInvoking(const Component* c, const std::string* method) const;

    // Component bookkeeping.
    void OnComponentAdded(Component* c);
    void SetComponentEnabled(Component* c, bool enabled);
    void SetObjectActive(GameObject* go, bool active);
    // Re-reads active-in-hierarchy after a change of parent.
    void RefreshActive(GameObject* go);

    // Time state, read through engine::Time.
    struct TimeState {
        double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0, levelLoadTime = 0;
        float deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = 0.02f, timeScale = 1;
        float maximumDeltaTime = 1.f / 3.f;
        uint64_t frameCount = 0;
        uint64_t fixedStepCount = 0;
        bool inFixedStep = false;
        double fixedAccumulator = 0;
    };
    TimeState time;

private:
    Runtime() = default;
    static Runtime& Make();
    static inline std::atomic<Runtime*> instance_{nullptr};
    friend class System;
    void SetSystemAsleep(System* system, uint32_t bits, bool asleep);
    void BuildPhaseList(size_t phase);
    void RunPendingStarts();
    void RunFixedSteps();
    void ResumeRoutines(WaitKind phase);
    void Resume(const std::shared_ptr<RoutineState>& s);
    void FinishRoutine(const std::shared_ptr<RoutineState>& s);
    void RunInvokes();
    void ProcessDestroyQueue();
    void FreeObject(GameObject* go);
    void CompactLists();
    void PropagateActive(GameObject* go, bool parentActive);
    void DeliverEnable(Component* c);
    void DeliverDisable(Component* c);
    void CallAwake(Component* c);
    void DestroyComponentNow(Component* c);
    template <class F>
    void ForSystems(SystemPhase phase, F&& f);
    void ChangeSystems(uint32_t phases, bool wakes);

    RuntimeConfig config_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> updaters_, fixedUpdaters_, lateUpdaters_, pendingStarts_;
    bool listsDirty_ = false;
    std::vector<std::pair<System*, uint32_t>> systems_;  // by order, with their phases
    // A phase's awake systems, in order. A list changed while the phase walks it is first
    // kept as it was, for that walk (see ForSystems).
    struct PhaseList {
        std::vector<System*> systems;
        uint64_t generation = 0;  // grows when a system is added or removed
        uint64_t wakes = 0;       // grows when one sleeps or wakes
        int walking = 0;
        std::deque<std::pair<uint64_t, std::vector<System*>>> retired;
    };
    std::array<PhaseList, static_cast<size_t>(SystemPhase::Count)> phases_;
    uint64_t framesBegun_ = 0;
    uint64_t systemsAdded_ = 0;
    // Systems woken (in these phases) by a frame whose step differs from the frame before's.
    std::vector<std::pair<System*, uint32_t>> wakeOnStepChange_;

    struct DelayedDestroy {
        Ref<Object> target;
        Object* raw;
        double at;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Object*> destroyQueue_;

    std::vector<std::shared_ptr<RoutineState>> routines_;

    struct InvokeEntry {
        Ref<Component> target;
        std::string method;
        double at;
        float repeat;  // < 0: once
        bool cancelled = false;
    };
    std::vector<InvokeEntry> invokes_;

    struct SceneRecord {
        int handle;
        std::string name;
    };
    std::vector<SceneRecord> scenes_;
    int activeScene_ = 0;
    int nextSceneHandle_ = 1;
    std::vector<std::function<void()>> endOfFrame_;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    bool tearingDown_ = false;
    uint64_t listenerChanges_ = 0;
};

// Free functions in the game's habits.
inline void Destroy(Object* o, float delay = 0.f) { Runtime::Get().Destroy(o, delay); }
inline void DontDestroyOnLoad(GameObject* go) { Runtime::Get().DontDestroyOnLoad(go); }

// First component of the type on an active object, across loaded scenes and survivors.
// Uses the per-type registry, so it is cheap enough to call every frame.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (Component* c : T::StaticType().instances)
        if (c && !c->IsDestroying() && (includeInactive || c->gameObject()->activeInHierarchy()))
            return static_cast<T*>(c);
    return nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Component* c : T::StaticType().instances)
        if (c && !c->IsDestroying() && (includeInactive || c->gameObject()->activeInHierarchy()))
            out.push_back(static_cast<T*>(c));
    return out;
}

}  // namespace engine
