#pragma once
// Plays an animator controller on its object: parameters, layers of state machines,
// clip events, state behaviours, root motion and the IK pass. No skeleton is posed;
// bones are named child transforms.
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/animation/AnimationTypes.hpp"
#include "engine/animation/AnimatorController.hpp"
#include "engine/animation/StateMachineBehaviour.hpp"

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Transform;

class Animator : public Component {
    SKY_COMPONENT(Animator, Component)
public:
    // Data.
    std::string controller;  // asset name under assets/animators
    bool applyRootMotion = false;
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    bool fireEvents = true;
    // When false, enabling the animator again starts over from the defaults (pooled characters).
    bool keepAnimatorStateOnDisable = false;

    Animator();
    ~Animator() override;

    static constexpr int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    // Controller. Setting a new one starts every layer over at its default state.
    void SetController(const std::string& assetName);
    void SetRuntimeController(std::shared_ptr<const AnimatorController> c);
    const AnimatorController* runtimeAnimatorController() const { return ctrl_.get(); }
    bool isInitialized() const { return ctrl_ != nullptr; }
    // Back to the default states and parameter defaults.
    void Rebind();

    // Parameters. Unknown names are logged once per animator and ignored.
    void SetFloat(std::string_view name, float value) { SetFloatImpl(StringToHash(name), value, name); }
    void SetFloat(int hash, float value) { SetFloatImpl(hash, value, {}); }
    // Critically damped towards `value`, reaching it in about `dampTime` seconds.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
        SetFloatDamped(StringToHash(name), value, dampTime, deltaTime, name);
    }
    void SetFloat(int hash, float value, float dampTime, float deltaTime) {
        SetFloatDamped(hash, value, dampTime, deltaTime, {});
    }
    float GetFloat(std::string_view name) const { return GetFloatImpl(StringToHash(name), name); }
    float GetFloat(int hash) const { return GetFloatImpl(hash, {}); }
    void SetInteger(std::string_view name, int value) { SetIntegerImpl(StringToHash(name), value, name); }
    void SetInteger(int hash, int value) { SetIntegerImpl(hash, value, {}); }
    int GetInteger(std::string_view name) const { return GetIntegerImpl(StringToHash(name), name); }
    int GetInteger(int hash) const { return GetIntegerImpl(hash, {}); }
    void SetBool(std::string_view name, bool value) { SetBoolImpl(StringToHash(name), value, name); }
    void SetBool(int hash, bool value) { SetBoolImpl(hash, value, {}); }
    bool GetBool(std::string_view name) const { return GetBoolImpl(StringToHash(name), name); }
    bool GetBool(int hash) const { return GetBoolImpl(hash, {}); }
    // A trigger stays set until a transition that tests it fires (which clears it) or it is reset.
    void SetTrigger(std::string_view name) { SetTriggerValue(StringToHash(name), true, name); }
    void SetTrigger(int hash) { SetTriggerValue(hash, true, {}); }
    void ResetTrigger(std::string_view name) { SetTriggerValue(StringToHash(name), false, name); }
    void ResetTrigger(int hash) { SetTriggerValue(hash, false, {}); }
    bool HasParameter(std::string_view name) const { return HasParameter(StringToHash(name)); }
    bool HasParameter(int hash) const;
    int parameterCount() const;
    const AnimatorControllerParameter* GetParameter(int index) const;
    // Whether a trigger is set (for tests and debug views).
    bool IsTriggerSet(std::string_view name) const;

    // Playing states. `layer` -1 means the first layer that has the state.
    // `stateName` is a state name or "Layer.State". Playing the current state starts it over.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.f);
    void Play(int stateHash, int layer = -1, float normalizedTime = 0.f);
    void PlayInFixedTime(std::string_view stateName, int layer = -1, float fixedTime = 0.f);
    // Blends from the current state; `normalizedDuration` is a fraction of the current state's length.
    void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1, float normalizedTime = 0.f);
    void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1, float normalizedTime = 0.f);
    bool HasState(int layer, int stateHash) const;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The destination of the running transition; invalid (empty name) when none.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Layers.
    int layerCount() const;
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view layerName) const;
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    // Root motion of the last animation frame, in world space.
    Vector3 deltaPosition() const { return deltaPosition_; }
    Quaternion deltaRotation() const { return deltaRotation_; }
    Vector3 velocity() const { return velocity_; }
    Vector3 angularVelocity() const { return angularVelocity_; }  // deg/s
    // Applies the last frame's root motion to the object (what happens without an OnAnimatorMove hook).
    void ApplyBuiltinRootMotion();

    // IK goals, stored for the frame's IK pass and readable by anything after it.
    void SetIKPosition(AvatarIKGoal goal, const Vector3& position);
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    void SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation);
    Quaternion GetIKRotation(AvatarIKGoal goal) const;
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetIKHintPosition(AvatarIKHint hint, const Vector3& position);
    Vector3 GetIKHintPosition(AvatarIKHint hint) const;
    void SetIKHintPositionWeight(AvatarIKHint hint, float weight);
    float GetIKHintPositionWeight(AvatarIKHint hint) const;
    void SetLookAtPosition(const Vector3& position) { lookAtPosition_ = position; }
    Vector3 lookAtPosition() const { return lookAtPosition_; }
    void SetLookAtWeight(float weight, float bodyWeight = 0.f, float headWeight = 1.f, float eyesWeight = 0.f,
                         float clampWeight = 0.5f);
    float lookAtWeight() const { return lookAt_[0]; }
    // A bone as a child transform: the controller's bone path, else a descendant named like the bone.
    Transform* GetBoneTransform(HumanBodyBones bone);

    // State behaviours of this animator (one instance per state and animator).
    template <class T>
    T* GetBehaviour() const {
        for (auto& layer : layers_)
            for (auto& list : layer.behaviours)
                for (auto& b : list)
                    if (b->GetType().IsA(T::StaticType())) return static_cast<T*>(b.get());
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetBehaviours() const {
        std::vector<T*> out;
        for (auto& layer : layers_)
            for (auto& list : layer.behaviours)
                for (auto& b : list)
                    if (b->GetType().IsA(T::StaticType())) out.push_back(static_cast<T*>(b.get()));
        return out;
    }
    // The behaviours of one state by name, in data order (empty when none).
    std::vector<StateMachineBehaviour*> GetStateBehaviours(std::string_view stateName, int layer = 0) const;

    // One animation step; the animation phase of the frame calls it. Game code may call it to
    // step by hand (a cut-scene scrubbing, tests).
    void Advance(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Param {
        float f = 0;
        int i = 0;
        bool b = false;
        float velocity = 0;  // for damping
    };
    struct Request {
        bool pending = false;
        int state = -1;
        float time = 0;
        float fade = 0;  // 0: play at once
        bool fixedFade = false;
        bool timeIsSeconds = false;
    };
    struct LayerRuntime {
        int state = -1;   // playing (the source while a transition runs)
        float time = 0;   // normalised
        bool fresh = false;  // entered at `time`; its first step includes that instant
        int next = -1;    // destination of the running transition
        float nextTime = 0;
        bool nextFresh = false;
        int transition = -1;  // index into the layer's transitions; -2 for a cross-fade
        bool transitionFromAny = false;
        bool transitionInterruptible = false;
        bool transitionFixed = true;
        float transitionDuration = 0;
        float transitionProgress = 0;
        float weight = 1;
        Request request;
        // Behaviour instances per state.
        std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;
        int entered = -1;  // the state whose behaviours got OnStateEnter and no exit yet
        bool enteredInStep = false;
        int playing() const { return next >= 0 ? next : state; }
    };

    void SetFloatImpl(int hash, float value, std::string_view name);
    void SetFloatDamped(int hash, float value, float dampTime, float deltaTime, std::string_view name);
    float GetFloatImpl(int hash, std::string_view name) const;
    void SetIntegerImpl(int hash, int value, std::string_view name);
    int GetIntegerImpl(int hash, std::string_view name) const;
    void SetBoolImpl(int hash, bool value, std::string_view name);
    bool GetBoolImpl(int hash, std::string_view name) const;
    void SetTriggerValue(int hash, bool value, std::string_view name);
    // The parameter index of the wanted type, or -1 (logged once).
    int Resolve(int hash, std::string_view name, AnimatorControllerParameterType want, const char* op) const;
    void Unknown(int hash, std::string_view name, const char* what) const;
    bool CheckLayer(int layer, const char* op) const;

    void EnsureController();
    void Build();
    void ResetLayer(int index);
    AnimatorStateInfo StateInfo(int layer, int state, float time) const;
    float StateSpeed(int layer, int state) const;

    void RequestPlay(int hash, std::string_view name, int layer, float time, bool timeIsSeconds, float fade,
                     bool fixedFade);
    void ApplyRequest(int layer);
    void StepLayer(int layer, float dt);
    void FireEvents(int layer, int state, float from, float to, bool includeFrom);
    bool ExitTimeReached(const AnimatorTransition& t, int layer, int state, float from, float to) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    // First transition that may fire now, -1 for none.
    int PickTransition(int layer, int source, float from, float to, bool onlyAny, int skip) const;
    void StartTransition(int layer, int transition);
    void BeginBlend(int layer, int target, float targetTime, float duration, bool fixed, bool interruptible,
                    int transition, bool fromAny);
    void EnterState(int layer, int state);
    void ExitState(int layer);
    float TimeOf(int layer, int state) const;
    float Length(int layer, int state) const;
    void ComputeRootMotion(float dt);
    void CallMoveHooks();
    void CallIKHooks();

    std::shared_ptr<const AnimatorController> ctrl_;
    std::string loadedName_;
    bool triedLoad_ = false;
    std::vector<Param> params_;
    std::vector<LayerRuntime> layers_;
    bool inStep_ = false;
    int busy_ = 0;  // inside behaviour callbacks
    bool rebindPending_ = false;
    mutable bool warnedNoController_ = false;
    uint32_t boneMissed_ = 0;
    std::vector<std::pair<float, int>> eventScratch_;
    bool wasDisabled_ = false;
    mutable std::vector<int> unknownHashes_;
    // Parameter indices by hash, as last resolved (cleared with the controller).
    struct ResolvedParam {
        int hash = 0;
        int index = -1;
    };
    mutable std::array<ResolvedParam, 16> resolved_{};

    Vector3 deltaPosition_{0, 0, 0};
    Quaternion deltaRotation_{1, 0, 0, 0};
    Vector3 velocity_{0, 0, 0};
    Vector3 angularVelocity_{0, 0, 0};

    std::array<Vector3, 4> ikPosition_{};
    std::array<Quaternion, 4> ikRotation_{};
    std::array<float, 4> ikPositionWeight_{};
    std::array<float, 4> ikRotationWeight_{};
    std::array<Vector3, 4> ikHintPosition_{};
    std::array<float, 4> ikHintWeight_{};
    Vector3 lookAtPosition_{0, 0, 0};
    std::array<float, 5> lookAt_{};  // weight, body, head, eyes, clamp
    std::array<Ref<Transform>, static_cast<size_t>(HumanBodyBones::LastBone)> bones_;
};

}  // namespace engine
