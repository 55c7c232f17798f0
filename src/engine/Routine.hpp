/*
 * Defines the coroutine type for routines and the objects they can co_await. Calling a coroutine
 * yields a Routine that owns a suspended frame; the runtime takes the frame over with Release,
 * links its promise to a RoutineState and hands out a RoutineHandle. Each co_await passes through
 * await_transform, and the awaiter leaves its wait in the promise for the frame loop to read.
 */
#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the frame loop.
//
//   engine::Routine Blink() {
//       while (true) { light->SetEnabled(!light->enabled()); co_await engine::WaitForSeconds(0.5f); }
//   }
//   StartCoroutine(Blink());
#include <coroutine>
#include <functional>
#include <memory>

namespace engine {

class Component;
class AsyncOperation;
struct RoutineState;

enum class WaitKind { None, GameTime, RealTime, NextFrame, EndOfFrame, FixedUpdate, Condition, Child, Async };

// A weak reference: it does not keep a routine alive, and IsRunning is false for a default handle
// as well as for a finished or stopped routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    std::shared_ptr<RoutineState> State() const { return state_.lock(); }
    // Compares control blocks, so handles stay comparable after their routine is gone, and two
    // default handles are equal.
    bool operator==(const RoutineHandle& o) const { return !state_.owner_before(o.state_) && !o.state_.owner_before(state_); }

private:
    std::weak_ptr<RoutineState> state_;
};

// Move-only owner of a coroutine frame. Whoever calls Release must see to it that the frame is
// destroyed.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct ChildAwaiter {
        std::shared_ptr<RoutineState> child;
        bool await_ready() const noexcept;
        void await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };
    struct AsyncAwaiter {
        std::shared_ptr<AsyncOperation> op;
        bool await_ready() const noexcept;
        void await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    // Holds one wait at a time; kind tells which of the other fields count.
    struct promise_type {
        // Null until Runtime::Start sets it, which it does before the body first runs.
        RoutineState* state = nullptr;
        WaitKind kind = WaitKind::None;
        double until = 0;
        // The frame in which the wait began, or the fixed step count when kind is FixedUpdate.
        uint64_t frame = 0;
        std::function<bool()> condition;
        bool conditionValue = true;  // WaitUntil resumes on true, WaitWhile on false
        std::shared_ptr<RoutineState> child;
        std::shared_ptr<AsyncOperation> op;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        // Nothing of the body runs before Start resumes it, which leaves time to set state.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Keeps the finished frame in place, so done() can still be asked and the runtime decides
        // when to destroy it.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // co_await AnotherRoutine(): runs it as a child of the same owner and waits for it.
        ChildAwaiter await_transform(Routine&& r);
        // Waits for a routine that was started earlier, whoever owns it.
        ChildAwaiter await_transform(RoutineHandle h);
        AsyncAwaiter await_transform(std::shared_ptr<AsyncOperation> op);
        template <class A>
        A&& await_transform(A&& a) {
            // The wait types below are their own awaiters and pass through unchanged.
            return std::forward<A>(a);
        }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_{};
};

// Never ready, so waits built on it suspend even when their time is zero.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
// Seconds of game time: stands still while the time scale is 0.
struct WaitForSeconds : WaitBase {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const noexcept;
};
// Measured on the real clock, which the time scale does not touch.
struct WaitForSecondsRealtime : WaitBase {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const noexcept;
};
struct NextFrame : WaitBase {
    void await_suspend(Routine::Handle h) const noexcept;
};
struct WaitForEndOfFrame : WaitBase {
    void await_suspend(Routine::Handle h) const noexcept;
};
struct WaitForFixedUpdate : WaitBase {
    void await_suspend(Routine::Handle h) const noexcept;
};
// Checked after every frame's updates; continues at once if it already holds.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    // An empty function is not ready here, so the routine suspends and goes on in a later frame;
    // in WaitWhile an empty function means no wait at all.
    bool await_ready() const { return condition && condition(); }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
struct WaitWhile {
    std::function<bool()> condition;
    explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return !condition || !condition(); }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

}  // namespace engine
