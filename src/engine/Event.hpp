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

    // `owner` lets a listener be removed by whoever added it.
    ListenerId AddListener(Fn fn, const void* owner = nullptr) {
        auto next = std::make_shared<std::vector<Entry>>(listeners_ ? *listeners_ : std::vector<Entry>{});
        ListenerId id = ++lastId_;
        next->push_back({id, owner, std::move(fn)});
        listeners_ = std::move(next);
        return id;
    }
    void RemoveListener(ListenerId id) {
        RemoveIf([&](const Entry& e) { return e.id == id; });
    }
    void RemoveListeners(const void* owner) {
        if (owner) RemoveIf([&](const Entry& e) { return e.owner == owner; });
    }
    void RemoveAllListeners() { listeners_.reset(); }
    void AddPersistent(PersistentCall call) { persistent_.push_back(std::move(call)); }
    std::vector<PersistentCall>& persistentCalls() { return persistent_; }
    size_t ListenerCount() const { return (listeners_ ? listeners_->size() : 0) + persistent_.size(); }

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
        for (const auto& e : *snapshot)
            if (e.fn) e.fn(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        ListenerId id;
        const void* owner;
        Fn fn;
    };
    template <class P>
    void RemoveIf(P pred) {
        if (!listeners_) return;
        auto next = std::make_shared<std::vector<Entry>>();
        for (const auto& e : *listeners_)
            if (!pred(e)) next->push_back(e);
        listeners_ = std::move(next);
    }
    std::shared_ptr<const std::vector<Entry>> listeners_;
    std::vector<PersistentCall> persistent_;
    ListenerId lastId_ = 0;
};

}  // namespace engine
