#pragma once
// Events with listeners added in code and persistent calls wired from scene data.
// A raise works on a snapshot: listeners may add or remove listeners (themselves
// included) while it runs.
#include "engine/Object.hpp"
#include "engine/Value.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A call wired from data: a method by name on a component type of a target object.
struct PersistentCall {
    Ref<GameObject> target;
    std::string component;  // type name; empty means every component of the target
    std::string method;
    std::optional<Value> argument;  // fixed argument; otherwise the event's own, if any
};

namespace detail {
void InvokePersistent(const PersistentCall& call, const Value& dynamicArg);
template <class A, class... Rest>
Value ToValue(const A& a, const Rest&...) {
    if constexpr (std::is_same_v<A, bool> || std::is_same_v<A, int> || std::is_same_v<A, float> ||
                  std::is_same_v<A, std::string> || std::is_same_v<A, Vector3>)
        return Value(a);
    else if constexpr (std::is_enum_v<A>)
        return Value(static_cast<int>(a));
    else if constexpr (std::is_floating_point_v<A>)
        return Value(static_cast<float>(a));
    else if constexpr (std::is_integral_v<A>)
        return Value(static_cast<int>(a));
    else if constexpr (std::is_convertible_v<A, const char*>)
        return Value(std::string(a));
    else if constexpr (std::is_pointer_v<A> && std::is_convertible_v<A, const Object*>)
        return Value(const_cast<Object*>(static_cast<const Object*>(a)));
    else
        return {};
}
template <class... Args>
Value FirstAsValue(const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return {};
    } else {
        return ToValue(args...);
    }
}
}  // namespace detail

using ListenerId = uint64_t;

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    // `owner` lets a listener be removed by whoever added it. An engine object as
    // owner (a component, an object) also bounds the listener's life: a raise skips
    // it while the owner is being destroyed, and it is dropped once the owner is gone.
    ListenerId AddListener(Fn fn, const void* owner = nullptr) { return Add(std::move(fn), owner, nullptr); }
    ListenerId AddListener(Fn fn, const Object* owner) { return Add(std::move(fn), Whole(owner), owner); }
    ListenerId AddListener(Fn fn, std::nullptr_t) { return Add(std::move(fn), nullptr, nullptr); }
    void RemoveListener(ListenerId id) {
        RemoveIf([&](const Entry& e) { return e.id == id; });
    }
    void RemoveListeners(const void* owner) {
        if (owner) RemoveIf([&](const Entry& e) { return e.owner == owner; });
    }
    void RemoveListeners(const Object* owner) { RemoveListeners(Whole(owner)); }
    void RemoveAllListeners() { listeners_.reset(); }
    void AddPersistent(PersistentCall call) { persistent_.push_back(std::move(call)); }
    std::vector<PersistentCall>& persistentCalls() { return persistent_; }
    // Listeners whose owner is gone no longer count.
    size_t ListenerCount() const {
        size_t n = persistent_.size();
        if (listeners_)
            for (const auto& e : *listeners_) n += Gone(e) ? 0 : 1;
        return n;
    }

    void Invoke(Args... args) const {
        if (!persistent_.empty()) {
            Value v = detail::FirstAsValue(args...);
            // By index: a receiver may wire more calls; they join the next raise.
            const size_t n = persistent_.size();
            for (size_t i = 0; i < n && i < persistent_.size(); ++i) {
                const PersistentCall call = persistent_[i];
                detail::InvokePersistent(call, v);
            }
        }
        auto snapshot = listeners_;  // no allocation: shares the current list
        if (!snapshot) return;
        bool anyGone = false;
        for (const auto& e : *snapshot) {
            // Checked at each call: an earlier listener may have destroyed this owner.
            if (Gone(e)) {
                anyGone = true;
                continue;
            }
            if (e.object && e.object->IsDestroying()) continue;
            if (e.fn) e.fn(args...);
        }
        if (anyGone) const_cast<Event*>(this)->RemoveIf([](const Entry& e) { return Gone(e); });
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        ListenerId id;
        const void* owner;
        const Object* object;      // the owner when it is an engine object
        std::weak_ptr<char> life;  // its life token
        Fn fn;
    };
    static bool Gone(const Entry& e) { return e.object && e.life.expired(); }
    // The whole object's address, the same whichever base class `this` was passed as.
    static const void* Whole(const Object* o) { return o ? dynamic_cast<const void*>(o) : nullptr; }
    ListenerId Add(Fn fn, const void* owner, const Object* object) {
        auto next = std::make_shared<std::vector<Entry>>();
        if (listeners_) {
            next->reserve(listeners_->size() + 1);
            for (const auto& e : *listeners_)
                if (!Gone(e)) next->push_back(e);
        }
        ListenerId id = ++lastId_;
        Entry entry{id, owner, object, {}, std::move(fn)};
        if (object) entry.life = object->LifeToken();
        next->push_back(std::move(entry));
        listeners_ = std::move(next);
        return id;
    }
    template <class P>
    void RemoveIf(P pred) {
        if (!listeners_) return;
        auto next = std::make_shared<std::vector<Entry>>();
        for (const auto& e : *listeners_)
            if (!pred(e) && !Gone(e)) next->push_back(e);
        listeners_ = std::move(next);
    }
    std::shared_ptr<const std::vector<Entry>> listeners_;
    std::vector<PersistentCall> persistent_;
    ListenerId lastId_ = 0;
};

}  // namespace engine
