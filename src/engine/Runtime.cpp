/*
 * Runs the object world: it creates objects and components, calls their hooks, and drives
 * routines, delayed calls and systems frame by frame. A new component is listed at once and gets
 * Awake and OnEnable as soon as its object is active, while Start waits in a queue. Destroying
 * only marks and queues; memory is freed later, when no frame loop is indexing the component
 * lists. Hooks can call back into nearly all of this, so flags are set before a hook is called and
 * loops go by index or over copies.
 */
#include "engine/Runtime.hpp"

#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Analytics.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Time.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace engine {

// Sums of frame steps drift; a wait due within this margin is due.
static constexpr double kTimeEpsilon = 1e-7;

Runtime& Runtime::Make() {
    static Runtime runtime;
    // The release store publishes the finished object to a thread that reads the pointer with
    // acquire.
    instance_.store(&runtime, std::memory_order_release);
    return runtime;
}

// A phase walks the systems it had when it began: one added or removed meanwhile changes the
// next walk (the list is copied for this one only then). One that sleeps or wakes meanwhile
// is skipped or called in this walk as its place in the order says, as if it had done nothing
// while asleep.
template <class F>
void Runtime::ForSystems(SystemPhase phase, F&& f) {
    PhaseList& pl = phases_[static_cast<size_t>(phase)];
    if (pl.systems.empty()) return;
    const uint64_t generation = pl.generation;
    uint64_t wakes = pl.wakes;
    const std::vector<System*>* list = &pl.systems;
    // Tells ChangeSystems that a walk is under way, so it saves the current list before changing
    // it. Walks can nest, hence a count.
    ++pl.walking;
    for (size_t i = 0; i < list->size(); ++i) {
        System* s = (*list)[i];
        f(s);
        if (list != &pl.systems || (pl.generation == generation && pl.wakes == wakes)) continue;
        // A system was added or removed during the call: carry on with the saved copy of this
        // walk's generation and stay on it. A removed system can still be called from that copy,
        // so it must outlive the walk.
        if (pl.generation != generation)
            for (auto& [g, old] : pl.retired)
                if (g == generation) list = &old;
        wakes = pl.wakes;
        // Go on after the one just called.
        size_t next = 0;
        while (next < list->size() && !s->Before(*(*list)[next])) ++next;
        // The loop's ++i then lands on next. If A in {A, C} wakes B, the list is {A, B, C}, next
        // is 1 and B is called. If A fell asleep, next is 0, i wraps round and ++i brings it back
        // to 0.
        i = next - 1;
    }
    // Only the outermost walk drops the saved copies, since an outer walk may still be reading
    // one.
    if (--pl.walking == 0 && !pl.retired.empty()) pl.retired.clear();
}

void Runtime::ChangeSystems(uint32_t phases, bool wakes) {
    for (size_t p = 0; p < phases_.size(); ++p) {
        if (!(phases & (1u << p))) continue;
        PhaseList& pl = phases_[p];
        if (wakes) {
            ++pl.wakes;
        } else {
            // Has to happen before BuildPhaseList overwrites the list. A wake or sleep saves no
            // copy, as the walk is meant to follow it.
            if (pl.walking > 0) pl.retired.emplace_back(pl.generation, pl.systems);
            ++pl.generation;
        }
        BuildPhaseList(p);
    }
}

// Bit p of a mask stands for phase p. systems_ is already sorted, so the filtered list keeps the
// calling order.
void Runtime::BuildPhaseList(size_t phase) {
    auto& list = phases_[phase].systems;
    list.clear();
    const uint32_t bit = 1u << phase;
    for (auto& [s, ph] : systems_)
        if ((ph & bit) && !(s->asleep_ & bit)) list.push_back(s);
}

void Runtime::AddSystem(System* system, uint32_t phases) {
    // A second add of the same system is ignored, even if it names other phases.
    for (auto& [s, ph] : systems_)
        if (s == system) return;
    system->order_ = system->Order();
    system->seq_ = ++systemsAdded_;
    systems_.emplace_back(system, phases);
    // Stable, so systems of equal Order run in the order they were added.
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const auto& a, const auto& b) { return a.first->Order() < b.first->Order(); });
    ChangeSystems(phases, false);
}

void Runtime::RemoveSystem(System* system) {
    auto it = std::find_if(systems_.begin(), systems_.end(), [&](const auto& e) { return e.first == system; });
    if (it == systems_.end()) return;
    const uint32_t phases = it->second;
    systems_.erase(it);
    std::erase_if(wakeOnStepChange_, [&](const auto& e) { return e.first == system; });
    ChangeSystems(phases, false);
}

void Runtime::SetSystemAsleep(System* system, uint32_t bits, bool asleep) {
    // The flags must change first, because ChangeSystems rebuilds the lists from them. For a
    // system that is not registered only the flags change.
    system->asleep_ = asleep ? system->asleep_ | bits : system->asleep_ & ~bits;
    for (auto& [s, ph] : systems_)
        if (s == system) {
            if (ph & bits) ChangeSystems(ph & bits, true);
            return;
        }
}

void System::SetAsleep(uint32_t bits, bool asleep) { Runtime::Get().SetSystemAsleep(this, bits, asleep); }

// One entry per system and type, with the phases merged into its bits. OnComponentAdded also looks
// at base types, so asking on a base covers the types derived from it.
void System::WakeOnAdd(TypeInfo& type, SystemPhase phase) {
    for (auto& [s, bits] : type.wakeOnAdd)
        if (s == this) {
            bits |= PhaseBit(phase);
            return;
        }
    type.wakeOnAdd.emplace_back(this, PhaseBit(phase));
}

// Frame wakes these phases when the game time step differs from the one before.
void System::WakeOnStepChange(SystemPhase phase) {
    for (auto& [s, bits] : Runtime::Get().wakeOnStepChange_)
        if (s == this) {
            bits |= PhaseBit(phase);
            return;
        }
    Runtime::Get().wakeOnStepChange_.emplace_back(this, PhaseBit(phase));
}

// ---------------------------------------------------------------- objects

GameObject* Runtime::CreateObject(const std::string& name, GameObject* parent, int sceneHandle) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(name));
    GameObject* go = owned.get();
    objects_.push_back(std::move(owned));
    // A handle of 0 means there is no active scene, so the first object brings its own.
    if (activeScene_ == 0) activeScene_ = CreateSceneRecord("Untitled");
    // A parent's scene wins over the one passed in.
    go->sceneHandle_ = parent ? parent->sceneHandle_ : (sceneHandle ? sceneHandle : activeScene_);
    // While building_ is set no hooks are delivered; ActivateTrees clears it and delivers them.
    // Children of an object being built inherit it.
    go->building_ = deferActivation || (parent && parent->building_);
    auto* t = new Transform();
    go->AttachComponent(t, Transform::StaticType());
    go->transform_ = t;
    // Marks the Transform as already awake, enabled and started, so that no hook is called on it
    // and it never enters the start queue.
    t->awakeCalled_ = true;
    t->startCalled_ = true;
    t->enableCalled_ = true;
    OnComponentAdded(t);
    if (parent) {
        t->parent_ = parent->transform_;
        parent->transform_->children_.push_back(t);
    }
    go->activeInHierarchy_ = go->activeSelf_ && (!parent || parent->activeInHierarchy_);
    GameObject::NoteStructureChange();
    return go;
}

void Runtime::OnComponentAdded(Component* c) {
    // Added to an object already on its way out (say by a Start that runs in its last frame):
    // it goes with the object, so no registry keeps it once the object is freed.
    if (c->gameObject_->IsDestroying()) c->destroying_ = true;
    const TypeInfo& type = c->GetType();
    // The component is listed under its own type and each base, so a search by base type finds it.
    for (const TypeInfo* t = &type; t; t = t->base) {
        auto* mt = const_cast<TypeInfo*>(t);
        mt->instances.push_back(c);
        mt->liveInstances++;
        for (auto& [s, bits] : mt->wakeOnAdd)
            if (s->asleep_ & bits) SetSystemAsleep(s, bits, false);
    }
    // Only components whose type declares the hook are listed, which keeps the frame loops short.
    if (type.hooks & kHookUpdate) updaters_.push_back(c);
    if (type.hooks & kHookFixedUpdate) fixedUpdaters_.push_back(c);
    if (type.hooks & kHookLateUpdate) lateUpdaters_.push_back(c);
    if (type.hooks & (kHookCollision | kHookTrigger)) ++listenerChanges_;
    GameObject* go = c->gameObject_;
    if (&type == &Transform::StaticType()) return;
    // On an inactive object or one still being built, the hooks come later, from PropagateActive
    // or ActivateTrees. A disabled component still gets Awake.
    if (!go->building_ && go->activeInHierarchy_) {
        CallAwake(c);
        // Tested again because Awake may have disabled or destroyed the component or deactivated
        // the object.
        if (c->enabled_ && go->activeInHierarchy_ && !c->IsDestroying()) DeliverEnable(c);
    }
}

void Runtime::CallAwake(Component* c) {
    if (c->awakeCalled_) return;
    // Set before the call, so an Awake that leads back here does not run twice.
    c->awakeCalled_ = true;
    c->Guarded("Awake", [c] { c->Awake(); });
}

void Runtime::DeliverEnable(Component* c) {
    if (c->enableCalled_ || c->IsDestroying()) return;
    c->enableCalled_ = true;
    c->Guarded("OnEnable", [c] { c->OnEnable(); });
    // Start happens once in a component's life. pendingStart_ prevents a second queue entry when
    // it is disabled and enabled again before its Start.
    if (!c->startCalled_ && !c->pendingStart_) {
        c->pendingStart_ = true;
        pendingStarts_.push_back(c);
    }
}

void Runtime::DeliverDisable(Component* c) {
    // OnDisable is paired with OnEnable: a component that was never enabled gets neither this hook
    // nor the notice to the systems.
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    c->Guarded("OnDisable", [c] { c->OnDisable(); });
    ForSystems(SystemPhase::ComponentDisabled, [&](System* s) { s->OnComponentDisabled(c); });
}

void Runtime::SetComponentEnabled(Component* c, bool enabled) {
    if (c->enabled_ == enabled) return;
    c->enabled_ = enabled;
    GameObject::NoteStructureChange();
    GameObject* go = c->gameObject_;
    // The new setting is kept even here; the hooks follow once the object is activated or
    // finished.
    if (!go || go->building_ || !go->activeInHierarchy_ || c->IsDestroying()) return;
    if (enabled) {
        CallAwake(c);
        DeliverEnable(c);
    } else {
        DeliverDisable(c);
    }
}

void Runtime::SetObjectActive(GameObject* go, bool active) {
    if (go->activeSelf_ == active) return;
    go->activeSelf_ = active;
    Transform* p = go->transform_->parent_;
    // A root counts as having an active parent. Switching on a child below an inactive parent
    // changes activeSelf_ alone, and its hooks wait for the parent.
    PropagateActive(go, p ? p->gameObject()->activeInHierarchy_ : true);
}

void Runtime::RefreshActive(GameObject* go) {
    Transform* p = go->transform_->parent_;
    PropagateActive(go, p ? p->gameObject()->activeInHierarchy_ : true);
}

void Runtime::PropagateActive(GameObject* go, bool parentActive) {
    bool now = parentActive && go->activeSelf_;
    // If this object's effective state does not change, nothing below it can change either, so the
    // walk stops here.
    if (now == go->activeInHierarchy_) return;
    go->activeInHierarchy_ = now;
    GameObject::NoteStructureChange();
    if (!go->building_ && !go->IsDestroying()) {
        // Hooks may add components; walk by index over a stable count.
        size_t n = go->components_.size();
        // Components added by a hook lie beyond n and got their hooks when they were added. The
        // second test covers a list that has become shorter.
        for (size_t i = 0; i < n && i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c == go->transform_ || c->IsDestroying()) continue;
            if (now) {
                CallAwake(c);
                if (c->enabled_ && go->activeInHierarchy_) DeliverEnable(c);
            } else {
                DeliverDisable(c);
                // Routines end when their object is deactivated.
                StopAll(c);
            }
            // The nested call that flipped the state has already dealt with the components and
            // children.
            if (go->activeInHierarchy_ != now) return;  // a hook flipped it back
        }
    }
    // A copy, since hooks below may move children elsewhere; the parent test skips those that
    // left.
    auto children = go->transform_->children_;
    for (Transform* child : children)
        if (child->gameObject_ && child->parent_ == go->transform_)
            PropagateActive(child->gameObject_, go->activeInHierarchy_);
}

void Runtime::ActivateTree(GameObject* root) { ActivateTrees({root}); }

void Runtime::ActivateTrees(const std::vector<GameObject*>& roots) {
    // Every object of the batch gets its creation hooks before anything starts.
    std::vector<GameObject*> order;
    for (GameObject* r : roots) {
        auto collect = [&](GameObject* g) {
            order.push_back(g);
            return true;
        };
        r->VisitChildren(true, collect);
    }
    // Cleared for the whole batch before the first hook, so an Awake that enables or adds
    // something on another object of the batch has the normal effect.
    for (GameObject* g : order) g->building_ = false;
    GameObject::NoteStructureChange();
    for (GameObject* g : order) {
        if (!g->activeInHierarchy_ || g->IsDestroying()) continue;
        size_t n = g->components_.size();
        for (size_t i = 0; i < n && i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c == g->transform_ || c->IsDestroying()) continue;
            // Harmless for components that an earlier hook already woke, since CallAwake and
            // DeliverEnable check their own flags.
            CallAwake(c);
            if (c->enabled_ && g->activeInHierarchy_) DeliverEnable(c);
        }
    }
}

void Runtime::Destroy(Object* object, float delay) {
    if (!object) return;
    // Delay is in game time, so it stands still at time scale 0. Frame looks at these entries
    // after the delayed calls, and the object is not marked until then.
    if (delay > 0.f) {
        delayedDestroys_.push_back({Ref<Object>(object), object, time.time + delay});
        return;
    }
    if (object->destroying_) return;
    if (auto* c = dynamic_cast<Component*>(object)) {
        // Each object needs its Transform for as long as it lives.
        if (c == c->gameObject_->transform_) {
            Log::Error(c, "a Transform cannot be destroyed on its own; destroy its object");
            return;
        }
        c->destroying_ = true;
        destroyQueue_.push_back(c);
        return;
    }
    auto* go = static_cast<GameObject*>(object);
    // The whole tree is marked at once, so the frame loops and RootObjects skip it from now on,
    // though its memory stays until the queue is processed.
    auto mark = [](GameObject* g) {
        g->destroying_ = true;
        for (auto& c : g->components_) c->destroying_ = true;
        return true;
    };
    go->VisitChildren(true, mark);
    destroyQueue_.push_back(go);
}

void Runtime::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    Transform* t = go->transform_;
    if (t->parent_) {
        Log::Warning(go, "only root objects survive scene loads; moving it to the root");
        t->SetParent(nullptr, true);
    }
    // Children move along with the root, so the whole tree reports the same scene.
    auto move = [](GameObject* g) {
        g->sceneHandle_ = kDontDestroyScene;
        return true;
    };
    go->VisitChildren(true, move);
}

std::vector<GameObject*> Runtime::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform_->parent_ && !o->IsDestroying()) out.push_back(o.get());
    return out;
}

// The order matters: OnDisable comes first, then routines and delayed calls end, and OnDestroy
// finds none left. OnDestroy is called only if Awake was.
void Runtime::DestroyComponentNow(Component* c) {
    DeliverDisable(c);
    StopAll(c);
    CancelInvokes(c, nullptr);
    if (c->awakeCalled_ && c != c->gameObject_->transform_) c->Guarded("OnDestroy", [c] { c->OnDestroy(); });
    ForSystems(SystemPhase::ComponentDestroyed, [&](System* s) { s->OnComponentDestroyed(c); });
}

// Erases from the lists that Frame and RunFixedSteps index, so it must not run inside those loops.
// Frame calls it after LateUpdate and the end-of-frame routines, and again after each round of
// end-of-frame work.
void Runtime::ProcessDestroyQueue() {
    if (destroyQueue_.empty()) return;
    std::unordered_set<const TypeInfo*> touched;
    std::vector<GameObject*> freedObjects;
    std::vector<Component*> freedComponents;
    // OnDestroy may destroy more; run until the queue settles.
    while (!destroyQueue_.empty()) {
        // Taken out of the member, so a Destroy called from a hook adds to a fresh queue that the
        // outer loop handles next.
        auto batch = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (Object* o : batch) {
            if (auto* c = dynamic_cast<Component*>(o)) {
                if (c->gameObject_->IsDestroying()) continue;  // goes with its object
                DestroyComponentNow(c);
                freedComponents.push_back(c);
                continue;
            }
            auto* go = static_cast<GameObject*>(o);
            std::vector<GameObject*> tree;
            auto collect = [&](GameObject* g) {
                tree.push_back(g);
                return true;
            };
            go->VisitChildren(true, collect);
            // The whole tree is disabled before the first OnDestroy, so no OnDestroy runs while a
            // sibling or child is still enabled.
            for (GameObject* g : tree)
                for (auto& c : g->components_) DeliverDisable(c.get());
            for (GameObject* g : tree) {
                for (auto& c : g->components_) {
                    StopAll(c.get());
                    CancelInvokes(c.get(), nullptr);
                    if (c->awakeCalled_ && c.get() != g->transform_)
                        c->Guarded("OnDestroy", [&c] { c->OnDestroy(); });
                    ForSystems(SystemPhase::ComponentDestroyed, [&](System* s) { s->OnComponentDestroyed(c.get()); });
                }
            }
            Transform* t = go->transform_;
            // Detached at once: if the parent comes later in the queue, its tree no longer
            // contains this one, and nothing is destroyed twice.
            if (t->parent_) {
                auto& sib = t->parent_->children_;
                sib.erase(std::remove(sib.begin(), sib.end(), t), sib.end());
                t->parent_ = nullptr;
                GameObject::NoteStructureChange();
            }
            for (GameObject* g : tree) freedObjects.push_back(g);
        }
    }
    // A type already touched has had its bases touched with it: the walk up stops there.
    auto touch = [&touched](const TypeInfo* t) {
        for (; t && touched.insert(t).second; t = t->base) {}
    };
    for (Component* c : freedComponents) {
        touch(&c->GetType());
        if (c->GetType().hooks & (kHookCollision | kHookTrigger)) ++listenerChanges_;
    }
    for (GameObject* g : freedObjects)
        for (auto& c : g->components_) touch(&c->GetType());
    // Drop every list entry of what goes, then free the memory.
    auto dying = [](Component* c) { return c && c->IsDestroying(); };
    auto dyingOrGone = [](Component* c) { return !c || c->IsDestroying(); };
    for (const TypeInfo* t : touched) {
        auto* mt = const_cast<TypeInfo*>(t);
        // Entries can be null as well as dying; both go, and the live count is taken anew.
        std::erase_if(mt->instances, dyingOrGone);
        mt->liveInstances = mt->instances.size();
    }
    // These lists hold plain pointers and must let go of them before the memory is freed below.
    std::erase_if(updaters_, dying);
    std::erase_if(fixedUpdaters_, dying);
    std::erase_if(lateUpdaters_, dying);
    std::erase_if(pendingStarts_, dying);
    // Single components are freed before objects, because the list they are erased from belongs to
    // their object, which may go next.
    for (Component* c : freedComponents) {
        auto& list = c->gameObject_->components_;
        std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    if (!freedObjects.empty()) {
        std::erase_if(objects_, [](const std::unique_ptr<GameObject>& g) { return g->IsDestroying(); });
    }
    GameObject::NoteStructureChange();
}

// ---------------------------------------------------------------- scenes

int Runtime::CreateSceneRecord(const std::string& name) {
    int h = nextSceneHandle_++;
    scenes_.push_back({h, name});
    return h;
}

void Runtime::SetActiveScene(int handle) { activeScene_ = handle; }

std::string Runtime::SceneName(int handle) const {
    if (handle == kDontDestroyScene) return "DontDestroyOnLoad";
    for (auto& s : scenes_)
        if (s.handle == handle) return s.name;
    return "";
}

bool Runtime::SceneLoaded(int handle) const {
    if (handle == kDontDestroyScene) return true;
    for (auto& s : scenes_)
        if (s.handle == handle) return true;
    return false;
}

std::vector<int> Runtime::LoadedScenes() const {
    std::vector<int> out;
    for (auto& s : scenes_) out.push_back(s.handle);
    return out;
}

void Runtime::UnloadSceneObjects(int handle) {
    // RootObjects returns a copy. Only the root's scene is compared, and its children go with it.
    for (GameObject* root : RootObjects())
        if (root->sceneHandle_ == handle) Destroy(root);
    ProcessDestroyQueue();
}

void Runtime::RemoveSceneRecord(int handle) {
    std::erase_if(scenes_, [&](const SceneRecord& s) { return s.handle == handle; });
    // The first scene left takes over; with none left the handle is 0 and the next CreateObject
    // makes a new one.
    if (activeScene_ == handle) activeScene_ = scenes_.empty() ? 0 : scenes_.front().handle;
}

void Runtime::ResetLevelTime() { time.levelLoadTime = time.time; }

void Runtime::AtEndOfFrame(std::function<void()> fn) {
    // Outside a frame there is no end to wait for, so the work runs at once, before this returns.
    if (!inFrame_) {
        fn();
        return;
    }
    endOfFrame_.push_back(std::move(fn));
}

// ---------------------------------------------------------------- routines

bool RoutineHandle::IsRunning() const {
    auto s = state_.lock();
    return s && !s->done && !s->stopped;
}

RoutineHandle Runtime::Start(Component* owner, Routine routine) {
    // From here the Routine no longer owns the frame: it is destroyed below on refusal, otherwise
    // by CompactLists or Reset.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner || owner->IsDestroying() || !owner->gameObject_->activeInHierarchy_) {
        Log::Warning(owner, "a routine cannot start on an inactive or destroyed object");
        h.destroy();
        return {};
    }
    auto s = std::make_shared<RoutineState>();
    s->handle = h;
    s->owner = owner;
    s->ownerRaw = owner;
    s->self = s;
    h.promise().state = s.get();
    owner->liveRoutines_++;
    // Listed before it first runs, so a StopAll called from the routine's own first stretch finds
    // it.
    routines_.push_back(s);
    // Runs the body up to its first wait, so the handle returned may already be finished.
    Resume(s);
    return RoutineHandle(s);
}

void Runtime::Resume(const std::shared_ptr<RoutineState>& s) {
    // A coroutine that is executing must not be resumed again, so calls from inside it are turned
    // away.
    if (s->done || s->stopped || s->running) return;
    // Cleared first; the next co_await sets the new kind during resume.
    s->handle.promise().kind = WaitKind::None;
    s->running = true;
    s->handle.resume();
    s->running = false;
    if (s->handle.done()) FinishRoutine(s);
}

void Runtime::FinishRoutine(const std::shared_ptr<RoutineState>& s) {
    if (s->done) return;
    s->done = true;
    // A stopped routine has already been taken off its owner's count.
    if (!s->stopped && s->ownerRaw && s->owner.get()) s->ownerRaw->liveRoutines_--;
    auto parent = s->parent.lock();
    // The parent goes on only if it still waits for this very child. It does so within this call,
    // so a chain of finished children unwinds in one frame.
    if (parent && !parent->done && !parent->stopped && parent->handle.promise().kind == WaitKind::Child &&
        parent->handle.promise().child == s) {
        parent->handle.promise().child.reset();
        Resume(parent);
    }
}

void Runtime::Stop(const RoutineHandle& h) {
    auto s = h.State();
    if (!s || s->done || s->stopped) return;
    // Only a mark, since a routine can stop itself while running; it then goes on to its next
    // wait, and CompactLists frees the frame. A waiting parent is resumed by the next polling
    // pass.
    s->stopped = true;
    if (s->ownerRaw && s->owner.get()) s->ownerRaw->liveRoutines_--;
}

void Runtime::StopAll(Component* owner) {
    if (!owner || owner->liveRoutines_ == 0) return;
    for (auto& s : routines_)
        if (s->ownerRaw == owner && !s->done && !s->stopped) {
            s->stopped = true;
            owner->liveRoutines_--;
        }
}

size_t Runtime::RoutineCount() const {
    size_t n = 0;
    for (auto& s : routines_)
        if (!s->done && !s->stopped) n++;
    return n;
}

void Runtime::ResumeRoutines(WaitKind phase) {
    if (routines_.empty()) return;
    // Routines started during this pass lie beyond n and have already run up to their first wait.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy of the pointer, because resumed code can start routines and make the vector move
        // its elements.
        std::shared_ptr<RoutineState> s = routines_[i];
        if (s->done || s->stopped || s->running) continue;
        Component* owner = s->owner.get();
        if (!owner || owner->IsDestroying()) {
            Stop(RoutineHandle(s));
            continue;
        }
        auto& p = s->handle.promise();
        bool ready = false;
        switch (phase) {
            case WaitKind::FixedUpdate:
                ready = p.kind == WaitKind::FixedUpdate && time.fixedStepCount > p.frame;
                break;
            case WaitKind::EndOfFrame:
                // Equality is enough, so a wait asked for in Update ends with the same frame. A
                // routine that waits again when resumed here is already behind the index.
                ready = p.kind == WaitKind::EndOfFrame && time.frameCount >= p.frame;
                break;
            default:
                switch (p.kind) {
                    case WaitKind::None:
                    case WaitKind::NextFrame: ready = time.frameCount > p.frame; break;
                    // With until at 10.5, a clock that has summed up to 10.49999995 counts as
                    // there, since the gap is below the margin. A later frame is needed as well.
                    case WaitKind::GameTime: ready = time.frameCount > p.frame && time.time + kTimeEpsilon >= p.until; break;
                    case WaitKind::RealTime: ready = time.frameCount > p.frame && time.realtime + kTimeEpsilon >= p.until; break;
                    case WaitKind::Condition:
                        ready = time.frameCount > p.frame && (!p.condition || p.condition() == p.conditionValue);
                        break;
                    // Normally the child resumes its parent itself; this catches stopped children
                    // and waiters that lost the parent link.
                    case WaitKind::Child: ready = !p.child || p.child->done || p.child->stopped; break;
                    case WaitKind::Async: ready = !p.op || p.op->isDone; break;
                    default: break;
                }
        }
        if (ready) {
            // Cleared before Resume, because the routine stores its next wait in the same fields.
            p.child.reset();
            p.op.reset();
            p.condition = nullptr;
            Resume(s);
        }
    }
}

// ---------------------------------------------------------------- delayed calls

void Runtime::AddInvoke(Component* c, const std::string& method, float delay, float repeat) {
    if (!c) return;
    // A name unknown to the type is refused here with one warning, so an entry in the list has a
    // method to call.
    if (!c->GetType().FindMethod(method)) {
        Log::WarningOnce("invoke:" + c->GetType().name + "." + method,
                         "Trying to Invoke method: " + c->GetType().name + "." + method + " couldn't be called.");
        return;
    }
    // A negative repeat means a single call. A negative delay counts as 0.
    invokes_.push_back({Ref<Component>(c), method, time.time + std::max(0.f, delay), repeat});
    c->liveInvokes_++;
}

void Runtime::CancelInvokes(Component* c, const std::string* method) {
    if (!c || c->liveInvokes_ == 0) return;
    for (auto& e : invokes_) {
        if (e.cancelled || e.target.get() != c) continue;
        if (method && e.method != *method) continue;
        // Only marked, since this can be called from a method that RunInvokes is calling; the
        // entry is erased when that loop is through.
        e.cancelled = true;
        c->liveInvokes_--;
    }
}

bool Runtime::IsInvoking(const Component* c, const std::string* method) const {
    if (!c || c->liveInvokes_ == 0) return false;
    for (auto& e : invokes_)
        if (!e.cancelled && e.target.get() == c && (!method || e.method == *method)) return true;
    return false;
}

void Runtime::RunInvokes() {
    if (invokes_.empty()) return;
    size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled) continue;
        Component* c = invokes_[i].target.get();
        if (!c || c->IsDestroying()) {
            invokes_[i].cancelled = true;
            if (c) c->liveInvokes_--;
            continue;
        }
        if (time.time + kTimeEpsilon < invokes_[i].at) continue;
        // A copy, because the method may add entries and so move the vector; for the same reason
        // entries are reached by index.
        std::string method = invokes_[i].method;
        if (invokes_[i].repeat < 0) {
            // Retired before the call, so the method sees itself as no longer pending and can
            // schedule itself anew.
            invokes_[i].cancelled = true;
            c->liveInvokes_--;
        } else {
            // Counted from the due time, not from now: due at 1.0 with repeat 0.5 and called at
            // 1.02, it is next due at 1.5. An entry that is several periods late is called once
            // per frame until it catches up.
            invokes_[i].at += std::max(invokes_[i].repeat, 0.f);
            // A repeat of 0 means every frame in which game time moves. The step is larger than
            // kTimeEpsilon, so while time stands still it is not due.
            if (invokes_[i].repeat <= 0.f) invokes_[i].at = time.time + 1e-6;
        }
        c->CallMethod(method);
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

// ---------------------------------------------------------------- the frame

void Runtime::RunPendingStarts() {
    if (pendingStarts_.empty()) return;
    // The size is read anew each time, so components enabled by a Start get their own Start in
    // this same pass.
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        if (!c) continue;
        // One that is disabled right now leaves the queue without its Start; the next
        // DeliverEnable queues it again.
        c->pendingStart_ = false;
        if (!c->startCalled_ && !c->IsDestroying() && c->isActiveAndEnabled()) {
            c->startCalled_ = true;
            c->Guarded("Start", [c] { c->Start(); });
        }
    }
    pendingStarts_.clear();
}

void Runtime::RunFixedSteps() {
    const double fdt = std::max(0.0001f, time.fixedDeltaTime);
    int guard = 0;
    // Steps are taken while a whole one fits: with a step of 0.02, fixedTime 1.00 and time 1.05
    // two run, to 1.04, and the rest waits for the next frame. At most 1000 run in one frame; what
    // is left stays due.
    while (time.fixedTime + fdt <= time.time + 1e-7 && guard++ < 1000) {
        time.fixedTime += fdt;
        time.fixedStepCount++;
        time.inFixedStep = true;
        // Components created in one step are started before the next.
        RunPendingStarts();
        size_t n = fixedUpdaters_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = fixedUpdaters_[i];
            if (c && c->startCalled_ && !c->IsDestroying() && c->isActiveAndEnabled())
                c->Guarded("FixedUpdate", [c] { c->FixedUpdate(); });
        }
        ResumeRoutines(WaitKind::FixedUpdate);
        ForSystems(SystemPhase::FixedStep, [](System* s) { s->OnFixedStep(); });
        time.inFixedStep = false;
    }
}

void Runtime::Frame() { Frame(config_.realStep); }

void Runtime::Frame(double realDelta) {
    // A delta that is negative, infinite or not a number gives a frame in which no time passes.
    if (!std::isfinite(realDelta) || realDelta < 0) realDelta = 0;
    inFrame_ = true;
    MainThreadQueue::BeginFrame();
    ++framesBegun_;
    ForSystems(SystemPhase::FrameStart, [](System* s) { s->OnFrameStart(); });

    time.frameCount++;
    time.realtime += realDelta;
    time.unscaledDeltaTime = static_cast<float>(realDelta);
    time.unscaledTime += realDelta;
    // The cap applies before the scale: a real delta of 0.5 with a maximum of 0.1 and scale 2
    // gives 0.2. The real and unscaled clocks take the full delta.
    double dt = std::min<double>(realDelta, time.maximumDeltaTime) * time.timeScale;
    const float step = static_cast<float>(dt);
    if (step != time.deltaTime)
        for (auto& [s, bits] : wakeOnStepChange_)
            if (s->asleep_ & bits) SetSystemAsleep(s, bits, false);
    time.deltaTime = step;
    time.time += dt;

    RunPendingStarts();
    RunFixedSteps();
    // Once more, so what the fixed steps created is started before its first Update.
    RunPendingStarts();

    // Fixed before the loop: components added by an Update have their first one next frame.
    size_t n = updaters_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updaters_[i];
        if (c && c->startCalled_ && !c->IsDestroying() && c->isActiveAndEnabled()) c->Guarded("Update", [c] { c->Update(); });
    }
    RunInvokes();
    if (!delayedDestroys_.empty()) {
        // Works on a copy while the member is refilled with the entries that are not due yet;
        // those whose object is gone drop out.
        auto due = delayedDestroys_;
        delayedDestroys_.clear();
        for (auto& d : due) {
            if (!d.target.get()) continue;
            if (time.time + kTimeEpsilon >= d.at)
                Destroy(d.raw);
            else
                delayedDestroys_.push_back(d);
        }
    }
    ResumeRoutines(WaitKind::NextFrame);
    ForSystems(SystemPhase::AfterUpdate, [](System* s) { s->OnAfterUpdate(); });
    ForSystems(SystemPhase::Animate, [](System* s) { s->OnAnimate(); });

    n = lateUpdaters_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = lateUpdaters_[i];
        if (c && c->startCalled_ && !c->IsDestroying() && c->isActiveAndEnabled())
            c->Guarded("LateUpdate", [c] { c->LateUpdate(); });
    }
    ForSystems(SystemPhase::AfterLateUpdate, [](System* s) { s->OnAfterLateUpdate(); });

    ResumeRoutines(WaitKind::EndOfFrame);
    ProcessDestroyQueue();
    // Work queued by this work runs in the same frame, and what it destroys is freed after each
    // round. A function that queues itself again each time would keep the loop from ending.
    while (!endOfFrame_.empty()) {
        auto work = std::move(endOfFrame_);
        endOfFrame_.clear();
        for (auto& fn : work) fn();
        ProcessDestroyQueue();
    }
    PrefStore::Global().Flush();
    Analytics::Pump();
    ForSystems(SystemPhase::EndOfFrame, [](System* s) { s->OnEndOfFrame(); });
    CompactLists();
    inFrame_ = false;
}

void Runtime::CompactLists() {
    // Free finished routine frames here, where none of them is running.
    bool any = false;
    for (auto& s : routines_)
        if ((s->done || s->stopped) && !s->running) any = true;
    if (!any) return;
    std::vector<std::shared_ptr<RoutineState>> keep;
    keep.reserve(routines_.size());
    for (auto& s : routines_) {
        // A routine still executing further up the call stack is kept, as its frame is in use.
        if ((s->done || s->stopped) && !s->running) {
            if (s->handle) s->handle.destroy();
            s->handle = {};
            // Others may still hold this state; with done set, Resume turns them away before
            // touching the empty handle.
            s->done = true;
        } else {
            keep.push_back(s);
        }
    }
    routines_.swap(keep);
}

void Runtime::RunFrames(int count) {
    // A quit request takes effect between frames; the current one is completed.
    for (int i = 0; i < count && !quitRequested_; ++i) Frame();
}

void Runtime::SetApplicationPaused(bool paused) {
    // Collected first, because a hook may create objects and so move the list being walked.
    std::vector<Component*> all;
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->IsDestroying())
            for (auto& c : o->components_)
                if ((c->GetType().hooks & kHookApplicationPause) && c->isActiveAndEnabled()) all.push_back(c.get());
    for (Component* c : all) c->Guarded("OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    if (paused) PrefStore::Global().Flush();
}

void Runtime::Reset() {
    inFrame_ = false;
    tearingDown_ = true;
    // Destroy only marks and queues here, so objects_ can be walked safely; children are marked
    // with their roots.
    for (auto& o : objects_)
        if (!o->transform_->parent_) Destroy(o.get());
    // Every object is marked, so no search by name or tag can find one any more.
    IndexedName::ForgetAll();
    // Runs the closing hooks while objects and scenes still exist; the clearing below takes
    // whatever those hooks added.
    ProcessDestroyQueue();
    objects_.clear();
    // Stopped routines still have their frames, since stopping only marks them.
    for (auto& s : routines_)
        if (s->handle && !s->running) s->handle.destroy();
    routines_.clear();
    invokes_.clear();
    delayedDestroys_.clear();
    destroyQueue_.clear();
    updaters_.clear();
    fixedUpdaters_.clear();
    lateUpdaters_.clear();
    pendingStarts_.clear();
    endOfFrame_.clear();
    scenes_.clear();
    activeScene_ = 0;
    deferActivation = false;
    quitRequested_ = false;
    // The type registry outlives the reset, so its lists must not keep pointers to freed
    // components.
    for (TypeInfo* t : TypeRegistry::All()) {
        t->instances.clear();
        t->liveInstances = 0;
    }
    time = TimeState{};
    tearingDown_ = false;
    // Systems stay registered. They are told last, when the lists are empty and the clock is back
    // at its initial state.
    ForSystems(SystemPhase::Reset, [](System* s) { s->OnReset(); });
    PrefStore::Global().Flush();
}

}  // namespace engine
