/*
 * Most calls on a component are passed on, either to its owning object or to the Runtime
 * singleton, which handles enabling, routines and delayed calls. Without an owner the accessors
 * give null or an empty string, and SendMessage does nothing. Calls by name look the method up in
 * the type's registered methods and run it under Guarded, whose failures end in HookFailed.
 */
#include "engine/Component.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"

namespace engine {

// Built on the first call, so a static initialiser in another file can use it before this file's
// own have run.
TypeInfo& Component::StaticType() {
    static TypeInfo info = [] {
        TypeInfo t;
        t.name = "Component";
        t.isComponent = true;
        return t;
    }();
    return info;
}
static AutoRegister g_componentType(&Component::StaticType);

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name : none;
}

const std::string& Component::tag() const {
    static const std::string none;
    return gameObject_ ? gameObject_->tag : none;
}

bool Component::CompareTag(std::string_view t) const { return gameObject_ && gameObject_->tag == t; }

void Component::SetEnabled(bool value) { Runtime::Get().SetComponentEnabled(this, value); }

bool Component::isActiveAndEnabled() const {
    // Stays false while the object is still being built, even if it is enabled and active.
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !gameObject_->building_;
}

RoutineHandle Component::StartCoroutine(Routine routine) { return Runtime::Get().Start(this, std::move(routine)); }
void Component::StopCoroutine(const RoutineHandle& handle) { Runtime::Get().Stop(handle); }
void Component::StopAllCoroutines() { Runtime::Get().StopAll(this); }

void Component::Invoke(const std::string& method, float delay) { Runtime::Get().AddInvoke(this, method, delay, -1.f); }
void Component::InvokeRepeating(const std::string& method, float delay, float repeatRate) {
    // Invoke passes -1 as the repeat for a single call; the clamp keeps a negative rate from
    // looking like that.
    Runtime::Get().AddInvoke(this, method, delay, std::max(0.f, repeatRate));
}
void Component::CancelInvoke() { Runtime::Get().CancelInvokes(this, nullptr); }
void Component::CancelInvoke(const std::string& method) { Runtime::Get().CancelInvokes(this, &method); }
bool Component::IsInvoking() const { return Runtime::Get().IsInvoking(this, nullptr); }
bool Component::IsInvoking(const std::string& method) const { return Runtime::Get().IsInvoking(this, &method); }

void Component::SendMessage(const std::string& method, const Value& arg, SendMessageOptions options) const {
    if (gameObject_) gameObject_->SendMessage(method, arg, options);
}

bool Component::CallMethod(const std::string& method, const Value& arg) {
    const MethodInfo* m = GetType().FindMethod(method);
    if (!m) return false;
    // The result of Guarded is dropped: true means the method was found, even if it threw.
    Guarded(method.c_str(), [&] { m->call(this, arg); });
    return true;
}

void Component::HookFailed(const char* what) noexcept {
    std::string why = "an exception";
    try {
        // Rethrowing is how the type of the exception in flight is found, so this must run inside
        // a catch. One not derived from std::exception keeps the general text.
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
    }
    // This function is noexcept, so anything escaping from here would end the process.
    try {
        Log::Error(this, std::string(GetType().name) + "." + what + " threw (" + why + "); the component is disabled");
        SetEnabled(false);
    } catch (...) {
        // Logging or the disable itself failed: the component stays as it is.
    }
}

}  // namespace engine
