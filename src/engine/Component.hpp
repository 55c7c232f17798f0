#pragma once
// Base of every behaviour attached to a scene object.
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/TypeInfo.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
namespace Assets {
struct Builder;
}

class GameObject;
class Transform;
class Collider;
struct Collision;

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

template <class T>
concept EngineTyped = requires { T::StaticType(); };

class Component : public Object {
public:
    using SelfType = Component;
    static TypeInfo& StaticType();
    virtual const TypeInfo& GetType() const { return StaticType(); }

    Component();
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Routines. The first segment runs at once, inside this call.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // Delayed calls by method name, in game time.
    void Invoke(const std::string& method, float delay);
    void InvokeRepeating(const std::string& method, float delay, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& method) const;

    void SendMessage(const std::string& method, const Value& arg = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    // Calls a registered method of this component by name. False when the type has none.
    bool CallMethod(const std::string& method, const Value& arg = {});

    // Lifecycle hooks, called by the engine.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerStay(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    virtual void OnAnimatorMove() {}
    virtual void OnAnimatorIK(int layerIndex) {}
    virtual void OnJointBreak(float breakForce) {}

    // Runs a hook or a call by name: an exception that escapes it is logged with the object's
    // name and disables this component only; nothing throws across the frame.
    template <class F>
    bool Guarded(const char* what, F&& f) noexcept {
        try {
            f();
            return true;
        } catch (...) {
            HookFailed(what);
            return false;
        }
    }
    // From inside a catch: logs the exception in flight and disables this component.
    void HookFailed(const char* what) noexcept;

    // Engine bookkeeping.
    bool awakeCalled() const { return awakeCalled_; }
    bool startCalled() const { return startCalled_; }

private:
    friend class Runtime;
    friend struct Assets::Builder;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awakeCalled_ = false;
    bool startCalled_ = false;
    bool enableCalled_ = false;  // OnEnable delivered and not yet balanced by OnDisable
    bool pendingStart_ = false;
    uint32_t liveRoutines_ = 0;
    uint32_t liveInvokes_ = 0;
};

}  // namespace engine
