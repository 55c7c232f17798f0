/*
 * Runs a layered animation state machine for one object. Game code sets parameters or requests
 * states; Advance then moves the layer clocks, fires clip events, calls state behaviours, picks
 * transitions, computes root motion and calls the move and IK hooks. The controller is constant
 * data, while run-time values sit in params_ and layers_, which Build sizes to match it so that
 * its indices fit both. While inStep_ or busy_ is raised, play requests, rebinds and controller
 * names are stored and applied later. State times count cycles: 1.5 is halfway through the second
 * pass.
 */
#include "engine/animation/Animator.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/AnimationSystem.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

SKY_DEFINE_COMPONENT(Animator) {
    r.Field("controller", &Animator::controller);
    r.Field("applyRootMotion", &Animator::applyRootMotion);
    r.Field("speed", &Animator::speed);
    r.Field("updateMode", &Animator::updateMode);
    r.Field("fireEvents", &Animator::fireEvents);
    r.Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);
    // Reachable from buttons and persistent calls in data.
    r.MethodFn("Play", [](Animator& a, const Value& v) {
        // A value that does not convert to a string is dropped silently, here and in the two
        // trigger methods.
        if (auto s = ValueToString(v)) a.Play(*s);
    });
    r.MethodFn("SetTrigger", [](Animator& a, const Value& v) {
        if (auto s = ValueToString(v)) a.SetTrigger(*s);
    });
    r.MethodFn("ResetTrigger", [](Animator& a, const Value& v) {
        if (auto s = ValueToString(v)) a.ResetTrigger(*s);
    });
    r.Method("Rebind", &Animator::Rebind);
}

namespace {
// Used twice in FireEvents: it bounds how many cycles are searched for one event, and how many
// messages one call sends.
constexpr int kMaxEventCrossings = 64;
// Stops behaviours that keep requesting each other's states from looping forever in ApplyRequest.
constexpr int kMaxChainedRequests = 4;

// A negative index would wrap to a huge value, so callers rule out -1 before they convert.
size_t Idx(int i) { return static_cast<size_t>(i); }

// Keeps `busy` raised while behaviours run, so their calls into the animator wait.
struct BusyScope {
    int& n;
    explicit BusyScope(int& c) : n(c) { ++n; }
    // Lowering the count in the destructor keeps it balanced on every way out of the scope, early
    // returns and exceptions included.
    ~BusyScope() { --n; }
};
}  // namespace

Animator::Animator() {
    AnimationSystem::Ensure();
    // The quaternion constructor takes w first, so this is the identity rotation for each goal.
    ikRotation_.fill(Quaternion(1, 0, 0, 0));
}

Animator::~Animator() = default;

// ---------------------------------------------------------------- controller

void Animator::Awake() { EnsureController(); }

void Animator::OnEnable() {
    // Only an enable that follows a disable rebinds. If it happens inside a step, Rebind merely
    // marks itself pending and Advance carries it out.
    if (wasDisabled_ && !keepAnimatorStateOnDisable) Rebind();
    wasDisabled_ = false;
}

void Animator::OnDisable() { wasDisabled_ = true; }

void Animator::SetController(const std::string& assetName) {
    // The name is stored even during a step; Advance compares it with loadedName_ at its end and
    // loads it then.
    controller = assetName;
    if (!inStep_ && busy_ == 0) EnsureController();
}

void Animator::SetRuntimeController(std::shared_ptr<const AnimatorController> c) {
    // Unlike a change by name, a swap by pointer is refused rather than postponed: the step holds
    // references into ctrl_ and layers_ that Build would invalidate.
    if (inStep_ || busy_ > 0) {
        Log::Warning(this, "an animator controller cannot be swapped from inside its own animation step");
        return;
    }
    ctrl_ = std::move(c);
    controller = ctrl_ ? ctrl_->name : std::string();
    // Recording the name as already loaded stops EnsureController from replacing this controller
    // with an asset looked up by the same name.
    loadedName_ = controller;
    triedLoad_ = true;
    Build();
}

void Animator::EnsureController() {
    // Cheap enough to call from every setter: work is done only on first use or after the name has
    // changed.
    if (triedLoad_ && controller == loadedName_) return;
    // Never swap the state machines out from under a step or a behaviour; the step picks it up.
    if (inStep_ || busy_ > 0) return;
    // Set before loading, so a failed load is remembered too and is not tried again until the name
    // changes.
    triedLoad_ = true;
    loadedName_ = controller;
    ctrl_ = controller.empty() ? nullptr : AnimatorController::Load(controller);
    Build();
}

// Drops everything derived from the previous controller, makes one run-time layer per controller
// layer with its behaviour instances, and ends in Rebind, which fills in the default values.
// Without a controller it leaves the lists empty.
void Animator::Build() {
    params_.clear();
    // Cached indices point into the old parameter list; kept, they could address a different
    // parameter in the new one.
    resolved_.fill({});
    layers_.clear();
    unknownHashes_.clear();
    warnedNoController_ = false;
    // Bone paths come from the controller, so bones that were missing before deserve another
    // search.
    boneMissed_ = 0;
    for (auto& b : bones_) b.Reset();
    if (!ctrl_) return;
    params_.resize(ctrl_->parameters.size());
    layers_.resize(ctrl_->layers.size());
    eventScratch_.reserve(16);
    for (size_t li = 0; li < layers_.size(); ++li) {
        const AnimatorLayerData& data = ctrl_->layers[li];
        LayerRuntime& L = layers_[li];
        // The outer list has the same indices as data.states, so a state's number finds its
        // behaviours directly; states without any keep an empty list.
        L.behaviours.resize(data.states.size());
        for (size_t si = 0; si < data.states.size(); ++si) {
            for (const StateBehaviourEntry& entry : data.states[si].behaviours) {
                auto b = StateMachineBehaviour::Create(*entry.type);
                // An entry whose type yields no instance is skipped, and the state's other
                // behaviours still load.
                if (!b) continue;
                LoadContext ctx;
                ctx.file = ctrl_->file;
                ctx.path.Set(entry.where);
                GameObject* go = gameObject();
                ctx.findObject = [go](const std::string& ref) -> LoadContext::Target {
                    if (!go) return {};
                    // A reference is first tried as a path from the animator's own object, then as
                    // a deep search below it. If both fail the target is null.
                    Transform* t = go->transform()->Find(ref);
                    if (!t) t = go->transform()->FindDeep(ref);
                    return {t ? t->gameObject() : nullptr, nullptr};
                };
                b->LoadFields(entry.fields, ctx);
                // Postponed work is run here, while the ctx it was collected in still exists and
                // before the behaviour joins its state.
                for (auto& d : ctx.deferred) d();
                L.behaviours[si].push_back(std::move(b));
            }
        }
    }
    Rebind();
}

// Returns parameters, layers and motion to their starting values. The behaviours of the state
// being left get no OnStateExit, because ResetLayer simply forgets that it was entered. IK goals
// and found bones stay as they are.
void Animator::Rebind() {
    if (inStep_ || busy_ > 0) {
        // Resetting now would pull the state out from under the running step or behaviour. Several
        // calls merge into one rebind, done at the end of an Advance.
        rebindPending_ = true;
        return;
    }
    rebindPending_ = false;
    if (!ctrl_) return;
    for (size_t i = 0; i < params_.size(); ++i) {
        const auto& p = ctrl_->parameters[i];
        // All three defaults are copied whatever the parameter's type; the last value clears the
        // damping velocity.
        params_[i] = Param{p.defaultFloat, p.defaultInt, p.defaultBool, 0.f};
    }
    for (size_t li = 0; li < layers_.size(); ++li) ResetLayer(static_cast<int>(li));
    deltaPosition_ = velocity_ = angularVelocity_ = Vector3(0);
    deltaRotation_ = Quaternion(1, 0, 0, 0);
}

// Puts one layer at the start of its default state and drops any blend or waiting request. A
// negative default state leaves the layer idle, since StepLayer returns at once for it.
void Animator::ResetLayer(int index) {
    LayerRuntime& L = layers_[Idx(index)];
    const AnimatorLayerData& data = ctrl_->layers[Idx(index)];
    L.state = data.defaultState;
    L.time = 0;
    // Makes the first step include its starting time, so an event placed exactly at 0 fires.
    L.fresh = true;
    L.next = -1;
    L.nextTime = 0;
    L.transition = -1;
    L.transitionDuration = L.transitionProgress = 0;
    L.weight = data.defaultWeight;
    L.request = Request{};
    // The default state is entered at the first step, once the object's other components exist.
    L.entered = -1;
    L.enteredInStep = false;
}

// ---------------------------------------------------------------- parameters

void Animator::Unknown(int hash, std::string_view name, const char* what) const {
    // Remembering the hash skips the string building below when game code repeats the same bad
    // call every frame. Build empties the list.
    if (std::find(unknownHashes_.begin(), unknownHashes_.end(), hash) != unknownHashes_.end()) return;
    unknownHashes_.push_back(hash);
    std::string n = name.empty() ? "with hash " + std::to_string(hash) : std::string(name);
    std::string ctrlName = ctrl_ ? ctrl_->name : "(none)";
    // The key holds the controller's name and not the object's, so animators sharing a controller
    // also share the warning.
    Log::WarningOnce("animator:" + ctrlName + ":" + what + ":" + n,
                     std::string(what) + " " + n + " is not in animator controller " + ctrlName + " (on " +
                         (gameObject() ? gameObject()->name : std::string("?")) + "); ignored");
}

// Turns a hash into an index into params_, or -1 after a warning when there is no controller, no
// such parameter or a wrong type. Callers treat -1 as do nothing or return a zero value.
int Animator::Resolve(int hash, std::string_view name, AnimatorControllerParameterType want, const char* op) const {
    if (!ctrl_) {
        if (!warnedNoController_) {
            warnedNoController_ = true;
            Log::Warning(this, std::string(op) + " on an animator without a controller; ignored");
        }
        return -1;
    }
    // Game code sets the same few parameters every frame: their indices are kept by hash.
    ResolvedParam& slot = resolved_[static_cast<uint32_t>(hash ^ (hash >> 16)) % resolved_.size()];
    // The full hash is compared, so two hashes that fall into the same slot cost an extra lookup
    // but cannot return each other's index.
    int idx = slot.hash == hash ? slot.index : -1;
    if (idx < 0) {
        idx = ctrl_->FindParameter(hash);
        if (idx < 0) {
            Unknown(hash, name, "parameter");
            return -1;
        }
        slot = {hash, idx};
    }
    auto type = ctrl_->parameters[Idx(idx)].type;
    // A trigger may be read or written as a bool, since both live in Param::b. The reverse is
    // refused: SetTrigger on a bool parameter warns.
    bool ok = type == want || (want == AnimatorControllerParameterType::Bool &&
                               type == AnimatorControllerParameterType::Trigger);
    if (!ok) {
        const std::string& pn = ctrl_->parameters[Idx(idx)].name;
        Log::WarningOnce("animator-type:" + ctrl_->name + ":" + pn + ":" + op,
                         std::string(op) + " on parameter " + pn + " of type " + EnumToString(type) +
                             " in animator controller " + ctrl_->name + "; ignored");
        return -1;
    }
    return idx;
}

void Animator::SetFloatImpl(int hash, float value, std::string_view name) {
    EnsureController();
    int i = Resolve(hash, name, AnimatorControllerParameterType::Float, "SetFloat");
    if (i < 0) return;
    // NaN or infinity would stay in the parameter and spread into speeds and conditions.
    if (!std::isfinite(value)) return Log::WarningOnce("animator-nan:" + std::to_string(hash),
                                                       "SetFloat with a value that is not finite; ignored");
    params_[Idx(i)].f = value;
    // A direct set ends any damping, so a later SetFloatDamped starts from rest instead of with
    // leftover speed.
    params_[Idx(i)].velocity = 0;
}

// Moves a float towards a target over several calls, keeping the speed of change in the parameter
// between them. A dampTime of zero or less jumps straight to the value.
void Animator::SetFloatDamped(int hash, float value, float dampTime, float deltaTime, std::string_view name) {
    EnsureController();
    int i = Resolve(hash, name, AnimatorControllerParameterType::Float, "SetFloat");
    if (i < 0) return;
    if (!std::isfinite(value) || !std::isfinite(deltaTime)) return;
    Param& p = params_[Idx(i)];
    if (dampTime <= 0.f) {
        p.f = value;
        p.velocity = 0;
        return;
    }
    // No time has passed, so the value and its velocity stay as they are.
    if (deltaTime <= 0.f) return;
    p.f = Mathf::SmoothDamp(p.f, value, p.velocity, dampTime, deltaTime);
}

float Animator::GetFloatImpl(int hash, std::string_view name) const {
    // Reads are const and do not load a newly named controller; until some other call loads one,
    // this warns and returns 0.
    int i = Resolve(hash, name, AnimatorControllerParameterType::Float, "GetFloat");
    return i < 0 ? 0.f : params_[Idx(i)].f;
}

void Animator::SetIntegerImpl(int hash, int value, std::string_view name) {
    EnsureController();
    int i = Resolve(hash, name, AnimatorControllerParameterType::Int, "SetInteger");
    if (i >= 0) params_[Idx(i)].i = value;
}

int Animator::GetIntegerImpl(int hash, std::string_view name) const {
    int i = Resolve(hash, name, AnimatorControllerParameterType::Int, "GetInteger");
    return i < 0 ? 0 : params_[Idx(i)].i;
}

void Animator::SetBoolImpl(int hash, bool value, std::string_view name) {
    EnsureController();
    int i = Resolve(hash, name, AnimatorControllerParameterType::Bool, "SetBool");
    // Writing true to a trigger this way raises it just as SetTrigger does, and a transition can
    // consume it.
    if (i >= 0) params_[Idx(i)].b = value;
}

bool Animator::GetBoolImpl(int hash, std::string_view name) const {
    int i = Resolve(hash, name, AnimatorControllerParameterType::Bool, "GetBool");
    return i >= 0 && params_[Idx(i)].b;
}

// Raises or lowers a trigger. A raised one stays up across steps until StartTransition consumes
// it, a reset lowers it or a rebind restores its default.
void Animator::SetTriggerValue(int hash, bool value, std::string_view name) {
    EnsureController();
    int i = Resolve(hash, name, AnimatorControllerParameterType::Trigger, value ? "SetTrigger" : "ResetTrigger");
    if (i >= 0) params_[Idx(i)].b = value;
}

// Goes straight to the controller instead of through Resolve, so asking about an unknown name or
// another type gives false without a warning.
bool Animator::IsTriggerSet(std::string_view name) const {
    if (!ctrl_) return false;
    int i = ctrl_->FindParameter(StringToHash(name));
    return i >= 0 && ctrl_->parameters[Idx(i)].type == AnimatorControllerParameterType::Trigger && params_[Idx(i)].b;
}

bool Animator::HasParameter(int hash) const { return ctrl_ && ctrl_->FindParameter(hash) >= 0; }

int Animator::parameterCount() const { return ctrl_ ? static_cast<int>(ctrl_->parameters.size()) : 0; }

const AnimatorControllerParameter* Animator::GetParameter(int index) const {
    if (!ctrl_ || index < 0 || index >= parameterCount()) return nullptr;
    // Points into the controller's own data, so it must not be kept beyond that controller's life.
    return &ctrl_->parameters[Idx(index)];
}

// ---------------------------------------------------------------- layers and state info

bool Animator::CheckLayer(int layer, const char* op) const {
    if (ctrl_ && layer >= 0 && layer < static_cast<int>(layers_.size())) return true;
    Log::WarningOnce("animator-layer:" + (ctrl_ ? ctrl_->name : std::string()) + ":" + op + ":" +
                         std::to_string(layer),
                     std::string(op) + " with layer " + std::to_string(layer) + ", which the animator of " +
                         (gameObject() ? gameObject()->name : std::string("?")) + " does not have");
    return false;
}

int Animator::layerCount() const { return ctrl_ ? static_cast<int>(layers_.size()) : 0; }

std::string Animator::GetLayerName(int layer) const {
    if (!CheckLayer(layer, "GetLayerName")) return {};
    return ctrl_->layers[Idx(layer)].name;
}

int Animator::GetLayerIndex(std::string_view layerName) const { return ctrl_ ? ctrl_->FindLayer(layerName) : -1; }

void Animator::SetLayerWeight(int layer, float weight) {
    EnsureController();
    if (!CheckLayer(layer, "SetLayerWeight")) return;
    if (!std::isfinite(weight)) return;
    // The base layer's weight is stored as well, but root motion and events treat layer 0 as fully
    // weighted.
    layers_[Idx(layer)].weight = Mathf::Clamp01(weight);
}

float Animator::GetLayerWeight(int layer) const {
    if (!CheckLayer(layer, "GetLayerWeight")) return 0.f;
    return layers_[Idx(layer)].weight;
}

// Seconds in one cycle of a state. Time steps and starts given in seconds are divided by it, so it
// has to be above zero.
float Animator::Length(int layer, int state) const { return ctrl_->layers[Idx(layer)].states[Idx(state)].length; }

float Animator::TimeOf(int layer, int state) const {
    const LayerRuntime& L = layers_[Idx(layer)];
    // Testing the incoming state first matters when a state blends into itself: both numbers are
    // equal, and the new run's time is the one wanted.
    if (state == L.next) return L.nextTime;
    return L.time;
}

float Animator::StateSpeed(int layer, int state) const {
    const AnimatorStateData& st = ctrl_->layers[Idx(layer)].states[Idx(state)];
    // The multiplier is read from the parameter on each call: speed 1.5 with a parameter of 2
    // gives 3, and a negative one plays backwards.
    float mul = st.speedParameter >= 0 ? params_[Idx(st.speedParameter)].f : 1.f;
    return st.speed * mul;
}

AnimatorStateInfo Animator::StateInfo(int layer, int state, float time) const {
    AnimatorStateInfo info;
    if (state < 0) return info;
    const AnimatorStateData& st = ctrl_->layers[Idx(layer)].states[Idx(state)];
    info.name = st.name;
    info.fullPath = st.fullPath;
    info.tag = st.tag;
    info.fullPathHash = st.fullPathHash;
    info.shortNameHash = st.shortNameHash;
    info.tagHash = st.tagHash;
    // Passed on without wrapping: 2.25 means two full cycles and a quarter of the third.
    info.normalizedTime = time;
    info.length = st.length;
    info.speed = st.speed;
    info.speedMultiplier = st.speedParameter >= 0 ? params_[Idx(st.speedParameter)].f : 1.f;
    info.loop = st.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!CheckLayer(layer, "GetCurrentAnimatorStateInfo")) return {};
    const LayerRuntime& L = layers_[Idx(layer)];
    // During a blend this is still the outgoing state, although behaviours already follow the
    // incoming one.
    return StateInfo(layer, L.state, L.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!CheckLayer(layer, "GetNextAnimatorStateInfo")) return {};
    const LayerRuntime& L = layers_[Idx(layer)];
    if (L.next < 0) return {};
    return StateInfo(layer, L.next, L.nextTime);
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
    if (!CheckLayer(layer, "GetAnimatorTransitionInfo")) return {};
    const LayerRuntime& L = layers_[Idx(layer)];
    AnimatorTransitionInfo info;
    if (L.next < 0) return info;
    // In seconds even when durationIsFixed is false, because relative durations are converted
    // before the blend begins.
    info.duration = L.transitionDuration;
    // With 0.1 s of a 0.4 s blend gone this gives 0.25; a zero duration counts as finished.
    info.normalizedTime = L.transitionDuration > 0 ? Mathf::Clamp01(L.transitionProgress / L.transitionDuration) : 1.f;
    info.durationIsFixed = L.transitionFixed;
    info.anyState = L.transitionFromAny;
    return info;
}

bool Animator::IsInTransition(int layer) const {
    if (!CheckLayer(layer, "IsInTransition")) return false;
    return layers_[Idx(layer)].next >= 0;
}

bool Animator::HasState(int layer, int stateHash) const {
    if (!ctrl_ || layer < 0 || layer >= layerCount()) return false;
    return ctrl_->layers[Idx(layer)].FindState(stateHash) >= 0;
}

std::vector<StateMachineBehaviour*> Animator::GetStateBehaviours(std::string_view stateName, int layer) const {
    std::vector<StateMachineBehaviour*> out;
    if (!ctrl_ || layer < 0 || layer >= layerCount()) return out;
    int s = ctrl_->layers[Idx(layer)].FindState(StringToHash(stateName));
    if (s < 0) return out;
    // The layer keeps ownership. These pointers become invalid when Build replaces the behaviours,
    // so callers should not hold them across a controller change.
    for (auto& b : layers_[Idx(layer)].behaviours[Idx(s)]) out.push_back(b.get());
    return out;
}

// ---------------------------------------------------------------- play and cross-fade

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    // A fade of 0 makes BeginBlend jump to the state instead of blending.
    RequestPlay(StringToHash(stateName), stateName, layer, normalizedTime, false, 0.f, false);
}
void Animator::Play(int stateHash, int layer, float normalizedTime) {
    RequestPlay(stateHash, {}, layer, normalizedTime, false, 0.f, false);
}
void Animator::PlayInFixedTime(std::string_view stateName, int layer, float fixedTime) {
    // The start time is passed in seconds and turned into cycles when the request is applied.
    RequestPlay(StringToHash(stateName), stateName, layer, fixedTime, true, 0.f, false);
}
void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer, float normalizedTime) {
    RequestPlay(StringToHash(stateName), stateName, layer, normalizedTime, false, normalizedDuration, false);
}
void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer, float normalizedTime) {
    // Only the fade is in seconds here; the start time is still in cycles.
    RequestPlay(StringToHash(stateName), stateName, layer, normalizedTime, false, seconds, true);
}

// Shared end point of the play and cross-fade calls: finds the state, cleans the numbers and
// stores a request on its layer. Outside a step it takes effect at once, otherwise it waits.
void Animator::RequestPlay(int hash, std::string_view name, int layer, float time, bool timeIsSeconds, float fade,
                           bool fixedFade) {
    EnsureController();
    if (!ctrl_) {
        // Called only for its warning about the absent controller; the type passed plays no part.
        Resolve(hash, name, AnimatorControllerParameterType::Float, "Play");
        return;
    }
    int target = -1;
    if (layer < 0) {
        // A negative layer means search them all; the lowest layer that has the state wins.
        for (int li = 0; li < layerCount() && target < 0; ++li) {
            target = ctrl_->layers[Idx(li)].FindState(hash);
            if (target >= 0) layer = li;
        }
    } else if (CheckLayer(layer, "Play")) {
        target = ctrl_->layers[Idx(layer)].FindState(hash);
    } else {
        return;
    }
    if (target < 0) {
        Unknown(hash, name, "state");
        return;
    }
    if (!std::isfinite(time)) time = 0.f;
    if (!std::isfinite(fade) || fade < 0.f) fade = 0.f;
    LayerRuntime& L = layers_[Idx(layer)];
    // Each layer has room for one request, so a later call before it is applied replaces the
    // earlier one.
    L.request = Request{true, target, time, fade, fixedFade, timeIsSeconds};
    if (!inStep_ && busy_ == 0) ApplyRequest(layer);
}

void Animator::ApplyRequest(int layer) {
    LayerRuntime& L = layers_[Idx(layer)];
    // A behaviour entered by a request may ask for another; follow a short chain.
    for (int guard = 0; L.request.pending && guard < kMaxChainedRequests; ++guard) {
        Request r = L.request;
        // Cleared before BeginBlend, because a behaviour entered there may store a new request
        // that the loop must still see.
        L.request.pending = false;
        // Starting 0.5 s into a 2 s state gives a time of 0.25 cycles.
        float time = r.timeIsSeconds ? r.time / Length(layer, r.state) : r.time;
        float duration = 0.f;
        // A relative fade is a share of the state already playing, not of the target: 0.25 while a
        // 2 s state plays lasts 0.5 s. With no current state there is nothing to fade from, so it
        // stays 0.
        if (r.fade > 0.f && L.state >= 0) duration = r.fixedFade ? r.fade : r.fade * Length(layer, L.playing());
        // The -2 matches no transition index. Since interruptible is false, transitions cannot cut
        // this blend short, though another request can.
        BeginBlend(layer, r.state, time, duration, r.fixedFade, false, -2, false);
    }
    // Whatever is still pending after the allowed chain is dropped, not carried into the next
    // step.
    L.request.pending = false;
}

// ---------------------------------------------------------------- states and behaviours

void Animator::EnterState(int layer, int state) {
    LayerRuntime& L = layers_[Idx(layer)];
    // Set before the callbacks run, so the state already counts as entered while they do.
    L.entered = state;
    // Lets StepLayer hold back OnStateUpdate in the step that enters the default state; its first
    // update comes one step later.
    L.enteredInStep = inStep_;
    auto& list = L.behaviours[Idx(state)];
    if (list.empty()) return;
    AnimatorStateInfo info = StateInfo(layer, state, TimeOf(layer, state));
    // Play calls made by a behaviour are only stored while this is held, so the layer does not
    // change in the middle of the list.
    BusyScope busy(busy_);
    for (auto& b : list) b->OnStateEnter(*this, info, layer);
}

void Animator::ExitState(int layer) {
    LayerRuntime& L = layers_[Idx(layer)];
    int state = L.entered;
    if (state < 0) return;
    // Cleared first, so a second call finds nothing to leave and OnStateExit runs once per entry.
    L.entered = -1;
    auto& list = L.behaviours[Idx(state)];
    if (list.empty()) return;
    AnimatorStateInfo info = StateInfo(layer, state, TimeOf(layer, state));
    BusyScope busy(busy_);
    for (auto& b : list) b->OnStateExit(*this, info, layer);
}

// Leaves the entered state and heads for the target, either by jumping or by starting a timed
// blend. Exit and enter both run here, at the start of the blend, so the outgoing state gets no
// more updates while it fades.
void Animator::BeginBlend(int layer, int target, float targetTime, float duration, bool fixed, bool interruptible,
                          int transition, bool fromAny) {
    LayerRuntime& L = layers_[Idx(layer)];
    // A blend already running ends where it was heading.
    if (L.next >= 0) {
        // If A is blending to B when C is requested, B becomes the current state and A drops out,
        // as a layer holds at most two states.
        L.state = L.next;
        L.time = L.nextTime;
        L.fresh = L.nextFresh;
        L.next = -1;
    }
    // Must come after the merge above and before the fields change, so OnStateExit is given the
    // time of the state being left.
    ExitState(layer);
    if (duration <= 0.f || L.state < 0) {
        L.state = target;
        L.time = targetTime;
        L.fresh = true;
        L.next = -1;
        L.transition = -1;
        L.transitionDuration = L.transitionProgress = 0;
    } else {
        L.next = target;
        L.nextTime = targetTime;
        L.nextFresh = true;
        L.transition = transition;
        L.transitionFromAny = fromAny;
        L.transitionInterruptible = interruptible;
        L.transitionFixed = fixed;
        L.transitionDuration = duration;
        L.transitionProgress = 0;
    }
    // Comes last so that behaviours asking the animator about its state see the new one.
    EnterState(layer, target);
}

// All conditions must hold, so a transition with an empty list passes. Triggers are tested through
// the same bool as If and IfNot, and are not consumed here.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Param& p = params_[Idx(c.parameter)];
        bool isInt = ctrl_->parameters[Idx(c.parameter)].type == AnimatorControllerParameterType::Int;
        // Integers are compared as floats, which is exact for magnitudes up to 16777216.
        float v = isInt ? static_cast<float>(p.i) : p.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = p.b; break;
            case AnimatorConditionMode::IfNot: ok = !p.b; break;
            case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
            case AnimatorConditionMode::Less: ok = v < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
            case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::ExitTimeReached(const AnimatorTransition& t, int layer, int state, float from, float to) const {
    const AnimatorStateData& st = ctrl_->layers[Idx(layer)].states[Idx(state)];
    // A clip that plays once stays past its exit time; a loop passes it once per cycle.
    if (!st.loop) return to >= t.exitTime;
    // A loop that stands still or runs backwards passes no exit time.
    if (to <= from) return false;
    // Finds the first cycle whose exit point lies after `from`. With exitTime 0.75 and a step from
    // 1.7 to 1.8, k is 1 and 1.75 is reached. Starting at exactly 1.75 gives k = 2, so the same
    // point is not counted twice. The lower limit of 0 makes an exitTime of 2.5 wait for the third
    // cycle.
    float k = std::max(0.f, std::floor(from - t.exitTime) + 1.f);
    return t.exitTime + k <= to;
}

// Returns the first transition in list order that may be taken, or -1. Any-state transitions come
// before the source state's own; `from` and `to` must be the span the source state covered in this
// step.
int Animator::PickTransition(int layer, int source, float from, float to, bool onlyAny, int skip) const {
    const AnimatorLayerData& data = ctrl_->layers[Idx(layer)];
    const LayerRuntime& L = layers_[Idx(layer)];
    for (int idx : data.anyStateTransitions) {
        if (idx == skip) continue;
        const AnimatorTransition& t = data.transitions[Idx(idx)];
        // Without this test an any-state transition whose condition stays true would restart its
        // target on every step.
        if (t.to == L.playing() && !t.canTransitionToSelf) continue;
        if (t.hasExitTime && !ExitTimeReached(t, layer, source, from, to)) continue;
        if (ConditionsHold(t)) return idx;
    }
    if (onlyAny) return -1;
    for (int idx : data.states[Idx(source)].transitions) {
        if (idx == skip) continue;
        const AnimatorTransition& t = data.transitions[Idx(idx)];
        if (t.hasExitTime && !ExitTimeReached(t, layer, source, from, to)) continue;
        if (ConditionsHold(t)) return idx;
    }
    return -1;
}

// Lowers the triggers the transition used, then hands its settings to BeginBlend. Call it only
// with an index PickTransition returned, as conditions are not checked again.
void Animator::StartTransition(int layer, int index) {
    const AnimatorTransition& t = ctrl_->layers[Idx(layer)].transitions[Idx(index)];
    // The transition that uses a trigger consumes it.
    for (const AnimatorCondition& c : t.conditions)
        if (ctrl_->parameters[Idx(c.parameter)].type == AnimatorControllerParameterType::Trigger &&
            c.mode == AnimatorConditionMode::If)
            params_[Idx(c.parameter)].b = false;
    const LayerRuntime& L = layers_[Idx(layer)];
    // A relative duration is a share of the state already playing: 0.25 of a 2 s state is 0.5 s.
    float duration = t.fixedDuration ? t.duration : t.duration * Length(layer, L.playing());
    // The index is kept as L.transition so that an interruptible blend is not interrupted by its
    // own transition.
    BeginBlend(layer, t.to, t.offset, duration, t.fixedDuration, t.interruptible, index, t.from < 0);
}

// Sends the clip events a state passed between two times, in the order playback met them. It works
// for both directions and for steps that span several cycles.
void Animator::FireEvents(int layer, int state, float from, float to, bool includeFrom) {
    if (!fireEvents) return;
    const LayerRuntime& L = layers_[Idx(layer)];
    // Upper layers with no weight stay silent; the base layer is not tested.
    if (layer > 0 && L.weight <= 0.f) return;
    const AnimatorStateData& st = ctrl_->layers[Idx(layer)].states[Idx(state)];
    if (st.events.empty() || (from == to && !includeFrom)) return;
    bool forward = to >= from;
    float lo = forward ? from : to, hi = forward ? to : from;
    // Crossings are (lo, hi], plus `from` itself on a state's first step.
    auto inside = [&](float v) {
        if (v > lo && v < hi) return true;
        // The reached end counts and the start does not, so steps 0.2 to 0.5 and 0.5 to 0.8 fire
        // an event at 0.5 once, in the first. In reverse the reached end is lo.
        if (v == (forward ? hi : lo)) return true;
        return includeFrom && v == from;
    };
    eventScratch_.clear();
    for (size_t i = 0; i < st.events.size(); ++i) {
        float t = st.events[i].time;
        if (!st.loop) {
            if (inside(t)) eventScratch_.emplace_back(t, static_cast<int>(i));
            continue;
        }
        // Range of cycles in which the event can fall. For an event at 0.25 and a step from 0.9 to
        // 2.3, kmin is 1 and kmax is 2, giving 1.25 and 2.25.
        float kmin = std::ceil(lo - t), kmax = std::floor(hi - t);
        // Keeps a huge time step from filling the list without bound.
        kmax = std::min(kmax, kmin + kMaxEventCrossings);
        for (float k = kmin; k <= kmax; k += 1.f)
            if (inside(t + k)) eventScratch_.emplace_back(t + k, static_cast<int>(i));
    }
    if (eventScratch_.empty()) return;
    // Events were collected one by one across cycles, so they need sorting by time. A stable sort
    // keeps events with equal times in their listed order.
    std::stable_sort(eventScratch_.begin(), eventScratch_.end(), [forward](const auto& a, const auto& b) {
        return forward ? a.first < b.first : a.first > b.first;
    });
    GameObject* go = gameObject();
    size_t n = std::min<size_t>(eventScratch_.size(), kMaxEventCrossings);
    for (size_t i = 0; i < n && i < eventScratch_.size(); ++i) {
        const AnimationEvent& e = st.events[Idx(eventScratch_[i].second)];
        // Checked before each message because the previous handler may have deactivated or
        // destroyed the object; the remaining events are then dropped.
        if (!go->activeInHierarchy() || IsDestroying()) break;
        go->SendMessage(e.functionName, e.arg, SendMessageOptions::RequireReceiver);
    }
}

// ---------------------------------------------------------------- the step

void Animator::StepLayer(int layer, float dt) {
    LayerRuntime& L = layers_[Idx(layer)];
    if (L.state < 0) return;
    // The order below matters: clocks and events first, then the behaviour update, then
    // transitions, which see parameters those callbacks have just set.
    L.enteredInStep = false;
    // Enters the default state on the first step after a reset.
    if (L.entered < 0) EnterState(layer, L.playing());

    float p = L.time;
    // Converts seconds to cycles: 0.1 s at speed 1 in a 2 s state adds 0.05.
    float n = p + dt * StateSpeed(layer, L.state) / Length(layer, L.state);
    // Backwards play of a one-shot state stops at its start. There is no upper limit, so exit
    // times beyond 1 can still be reached.
    if (n < 0.f && !ctrl_->layers[Idx(layer)].states[Idx(L.state)].loop) n = 0.f;
    bool fresh = L.fresh;
    L.fresh = false;
    // Stored before the events fire, so handlers that query the state see the new time.
    L.time = n;
    FireEvents(layer, L.state, p, n, fresh);

    float np = 0, nn = 0;
    bool completed = false;
    if (L.next >= 0) {
        np = L.nextTime;
        nn = np + dt * StateSpeed(layer, L.next) / Length(layer, L.next);
        if (nn < 0.f && !ctrl_->layers[Idx(layer)].states[Idx(L.next)].loop) nn = 0.f;
        bool nfresh = L.nextFresh;
        L.nextFresh = false;
        L.nextTime = nn;
        FireEvents(layer, L.next, np, nn, nfresh);
        // The absolute value lets a blend finish when the animator plays backwards.
        L.transitionProgress += std::fabs(dt);
        if (L.transitionProgress >= L.transitionDuration) {
            // The incoming state takes over without enter or exit calls, since both ran when the
            // blend began.
            L.state = L.next;
            L.time = L.nextTime;
            L.next = -1;
            L.transition = -1;
            L.transitionProgress = L.transitionDuration = 0;
            completed = true;
        }
    }

    // During a blend the entered state is the incoming one, so only its behaviours are updated.
    if (L.entered >= 0 && !L.enteredInStep) {
        auto& list = L.behaviours[Idx(L.entered)];
        if (!list.empty()) {
            int s = L.entered;
            AnimatorStateInfo info = StateInfo(layer, s, TimeOf(layer, s));
            BusyScope busy(busy_);
            for (auto& b : list) b->OnStateUpdate(*this, info, layer);
        }
    }
    if (L.request.pending) return;  // game code asked for a state; that wins over transitions

    int pick = -1;
    if (L.next >= 0) {
        // An interruptible blend looks for transitions out of the state it is heading to, using
        // that state's time span.
        if (L.transitionInterruptible) pick = PickTransition(layer, L.next, np, nn, false, L.transition);
    } else if (completed) {
        // The state that has just taken over covered np to nn in this step; p and n belong to the
        // one that faded out.
        pick = PickTransition(layer, L.state, np, nn, false, -1);
    } else {
        pick = PickTransition(layer, L.state, p, n, false, -1);
    }
    if (pick >= 0) StartTransition(layer, pick);
}

// Runs one whole animation step for deltaTime seconds. Layers are stepped in index order, and what
// callbacks asked for is settled before root motion is computed.
void Animator::Advance(float deltaTime) {
    EnsureController();
    // An event handler or behaviour that calls Advance again gets no nested step.
    if (!ctrl_ || inStep_ || busy_ > 0) return;
    // A bad time becomes a step of zero length, so conditions and behaviour updates still run.
    if (!std::isfinite(deltaTime)) deltaTime = 0.f;
    float dt = deltaTime * (std::isfinite(speed) ? speed : 0.f);
    inStep_ = true;
    for (int li = 0; li < static_cast<int>(layers_.size()); ++li) {
        // Applied before the layer steps, so this step already advances the requested state.
        if (layers_[Idx(li)].request.pending) {
            inStep_ = false;
            ApplyRequest(li);
            inStep_ = true;
        }
        StepLayer(li, dt);
        if (IsDestroying()) break;
    }
    // Requests made during the step (events, behaviours) take effect now, outside it.
    inStep_ = false;
    // Catches requests for layers that have already stepped, such as layer 2 asking for a state on
    // layer 0; one for a later layer was taken up in the loop above.
    for (int li = 0; li < static_cast<int>(layers_.size()); ++li)
        if (layers_[Idx(li)].request.pending) ApplyRequest(li);
    // Has to wait until inStep_ is lowered, or Rebind would only mark itself pending again.
    if (rebindPending_) Rebind();

    ComputeRootMotion(dt);
    if (!IsDestroying()) CallMoveHooks();
    if (!IsDestroying()) CallIKHooks();
    // Picks up a controller name changed during the step, after the layers and hooks are done with
    // the old data.
    if (controller != loadedName_) EnsureController();
}

// ---------------------------------------------------------------- root motion and IK

void Animator::ComputeRootMotion(float dt) {
    // Combines the layers' root velocities, in the object's own space, into one movement and turn
    // for this step. It only computes them; CallMoveHooks decides whether they are applied.
    Vector3 vel(0), ang(0);
    auto stateMotion = [&](int layer, int s, Vector3& v, Vector3& a) {
        const AnimatorStateData& st = ctrl_->layers[Idx(layer)].states[Idx(s)];
        if (!st.hasRootMotion) {
            v = a = Vector3(0);
            return false;
        }
        float f = StateSpeed(layer, s);
        // Scaled by the state's playback speed, so a walk played twice as fast covers twice the
        // ground.
        v = st.rootVelocity * f;
        a = st.rootAngularVelocity * f;
        return true;
    };
    for (int li = 0; li < static_cast<int>(layers_.size()); ++li) {
        const LayerRuntime& L = layers_[Idx(li)];
        if (L.state < 0) continue;
        float w = li == 0 ? 1.f : L.weight;
        if (w <= 0.f) continue;
        Vector3 lv, la;
        bool has = stateMotion(li, L.state, lv, la);
        if (L.next >= 0) {
            Vector3 nv, na;
            bool hn = stateMotion(li, L.next, nv, na);
            float b = L.transitionDuration > 0 ? Mathf::Clamp01(L.transitionProgress / L.transitionDuration) : 1.f;
            // Velocities blend with the transition: a quarter of the way from 0 to 2 units per
            // second gives 0.5.
            lv = glm::mix(lv, nv, b);
            la = glm::mix(la, na, b);
            has = has || hn;
        }
        // Upper layers only move the root where their states carry root motion.
        if (!has && li > 0) continue;
        // With 2 from below, 4 here and a weight of 0.5, an additive layer gives 2 + 2 = 4, while
        // the other branch mixes to 3.
        if (ctrl_->layers[Idx(li)].blending == AnimatorLayerBlendingMode::Additive && li > 0) {
            vel += lv * w;
            ang += la * w;
        } else {
            vel = glm::mix(vel, lv, w);
            ang = glm::mix(ang, la, w);
        }
    }
    Quaternion rot = transform()->rotation();
    // The object's current rotation turns the local movement into world space. The animator's
    // speed is already part of dt.
    deltaPosition_ = rot * (vel * dt);
    deltaRotation_ = Euler(ang * dt);
    // No dt is involved here, so speed has to be multiplied in separately.
    velocity_ = rot * vel * speed;
    angularVelocity_ = ang * speed;
}

void Animator::ApplyBuiltinRootMotion() {
    Transform* t = transform();
    // Skipping zero movement and identity rotation leaves the transform untouched when the
    // animation does not move it.
    if (deltaPosition_ != Vector3(0)) t->SetPosition(t->position() + deltaPosition_);
    // Multiplying on the right turns the object about its own axes; normalizing keeps rounding
    // errors from building up over many steps.
    if (deltaRotation_ != Quaternion(1, 0, 0, 0)) t->SetRotation(glm::normalize(t->rotation() * deltaRotation_));
}

// Offers the computed motion to the object's other components. If at least one active component
// has the hook, it takes over and the built-in movement is skipped, even with applyRootMotion set.
void Animator::CallMoveHooks() {
    GameObject* go = gameObject();
    int handled = 0;
    // Index walk: a hook may add components.
    for (size_t i = 0; i < go->components().size(); ++i) {
        // Fetched afresh on each pass, because the list's storage may move when a hook adds a
        // component.
        Component* c = go->components()[i].get();
        if (c == this || c->IsDestroying() || !(c->GetType().hooks & kHookAnimatorMove) || !c->isActiveAndEnabled())
            continue;
        c->Guarded("OnAnimatorMove", [c] { c->OnAnimatorMove(); });
        handled++;
    }
    if (handled == 0 && applyRootMotion) ApplyBuiltinRootMotion();
}

void Animator::CallIKHooks() {
    GameObject* go = gameObject();
    for (int li = 0; li < static_cast<int>(layers_.size()); ++li) {
        // Hooks run once for each layer with an IK pass, so a component may be called several
        // times per step with different layer numbers.
        if (!ctrl_->layers[Idx(li)].ikPass) continue;
        for (size_t i = 0; i < go->components().size(); ++i) {
            Component* c = go->components()[i].get();
            if (c == this || c->IsDestroying() || !(c->GetType().hooks & kHookAnimatorIK) ||
                !c->isActiveAndEnabled())
                continue;
            c->Guarded("OnAnimatorIK", [c, li] { c->OnAnimatorIK(li); });
        }
    }
}

void Animator::SetIKPosition(AvatarIKGoal goal, const Vector3& position) {
    // The mask keeps the index within 0 to 3 whatever the enum holds; 5, for example, would land
    // in slot 1. The other goal and hint accessors do the same.
    ikPosition_[Idx(static_cast<int>(goal)) & 3] = position;
}
Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const { return ikPosition_[Idx(static_cast<int>(goal)) & 3]; }
void Animator::SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation) {
    ikRotation_[Idx(static_cast<int>(goal)) & 3] = rotation;
}
Quaternion Animator::GetIKRotation(AvatarIKGoal goal) const { return ikRotation_[Idx(static_cast<int>(goal)) & 3]; }
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    // Weights are limited to 0 to 1 when stored, so readers need no check of their own.
    ikPositionWeight_[Idx(static_cast<int>(goal)) & 3] = Mathf::Clamp01(weight);
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return ikPositionWeight_[Idx(static_cast<int>(goal)) & 3];
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    ikRotationWeight_[Idx(static_cast<int>(goal)) & 3] = Mathf::Clamp01(weight);
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    return ikRotationWeight_[Idx(static_cast<int>(goal)) & 3];
}
void Animator::SetIKHintPosition(AvatarIKHint hint, const Vector3& position) {
    ikHintPosition_[Idx(static_cast<int>(hint)) & 3] = position;
}
Vector3 Animator::GetIKHintPosition(AvatarIKHint hint) const {
    return ikHintPosition_[Idx(static_cast<int>(hint)) & 3];
}
void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float weight) {
    ikHintWeight_[Idx(static_cast<int>(hint)) & 3] = Mathf::Clamp01(weight);
}
float Animator::GetIKHintPositionWeight(AvatarIKHint hint) const {
    return ikHintWeight_[Idx(static_cast<int>(hint)) & 3];
}
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight) {
    lookAt_ = {Mathf::Clamp01(weight), Mathf::Clamp01(bodyWeight), Mathf::Clamp01(headWeight),
               Mathf::Clamp01(eyesWeight), Mathf::Clamp01(clampWeight)};
}

// Finds the transform for a bone and remembers both hits and misses, so repeated calls avoid
// searching the hierarchy. Returns null for a value outside the bone range or a bone that is not
// there.
Transform* Animator::GetBoneTransform(HumanBodyBones bone) {
    int i = static_cast<int>(bone);
    if (i < 0 || i >= static_cast<int>(HumanBodyBones::LastBone)) return nullptr;
    EnsureController();
    // A remembered transform that has been or is being destroyed is ignored and searched for
    // again.
    if (Transform* t = bones_[Idx(i)].get(); t && !t->IsDestroying()) return t;
    // Each bone has one bit. A miss lasts until Build clears it, so a bone added later is not
    // noticed before then.
    if (boneMissed_ & (1u << i)) return nullptr;
    std::string path = ctrl_ ? ctrl_->bones[Idx(i)] : std::string();
    Transform* found = nullptr;
    if (!path.empty()) {
        found = transform()->Find(path);
        // A bare name may sit anywhere below the object, while a path with a slash has to match
        // from the object down.
        if (!found && path.find('/') == std::string::npos) found = transform()->FindDeep(path);
    } else {
        // Without a path from the controller, the search falls back to the bone's standard name.
        found = transform()->FindDeep(detail::HumanBoneName(bone));
    }
    if (!found) {
        boneMissed_ |= 1u << i;
        Log::WarningOnce("animator-bone:" + gameObject()->name + ":" + detail::HumanBoneName(bone),
                         gameObject()->name + " has no bone " + detail::HumanBoneName(bone) +
                             (path.empty() ? std::string() : " at " + path));
        return nullptr;
    }
    bones_[Idx(i)] = found;
    return found;
}

}  // namespace engine
