/*
 * Turns each co_await in a routine into a record of what the routine waits for. An awaiter's
 * await_suspend stores a kind and its data in the promise and gives control back to whoever
 * resumed the routine; the runtime later compares that record with its clocks and resumes the
 * routine when the wait is over.
 */
#include "engine/Routine.hpp"

#include "engine/AsyncOperation.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <exception>

namespace engine {

// The frame held so far is destroyed first, and the source is emptied so that two Routines never
// destroy the same frame.
Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    // Never started: nobody else owns the frame.
    if (h_) h_.destroy();
}

// Runs inside the coroutine's own catch block, so current_exception is set. On return the routine
// goes to its final suspend and counts as finished.
void Routine::promise_type::unhandled_exception() {
    Component* owner = state ? state->ownerRaw : nullptr;
    if (owner) return owner->HookFailed("routine");
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an exception");
    }
}

static uint64_t Frame() { return Runtime::Get().time.frameCount; }

Routine::ChildAwaiter Routine::promise_type::await_transform(Routine&& r) {
    Component* owner = state ? state->ownerRaw : nullptr;
    // Start runs the child up to its first wait before it returns, so the child may already be
    // done here. If Start refuses, State is null and the parent goes on without waiting.
    RoutineHandle h = Runtime::Get().Start(owner, std::move(r));
    return ChildAwaiter{h.State()};
}

Routine::ChildAwaiter Routine::promise_type::await_transform(RoutineHandle h) { return ChildAwaiter{h.State()}; }

Routine::AsyncAwaiter Routine::promise_type::await_transform(std::shared_ptr<AsyncOperation> o) {
    return AsyncAwaiter{std::move(o)};
}

bool Routine::ChildAwaiter::await_ready() const noexcept { return !child || child->done || child->stopped; }

void Routine::ChildAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    p.kind = WaitKind::Child;
    // A child has one parent link, so a later waiter replaces an earlier one; the earlier one is
    // picked up when ResumeRoutines polls the child.
    p.child = child;
    // Resumed by the child when it ends.
    if (p.state) child->parent = p.state->self;
}

bool Routine::AsyncAwaiter::await_ready() const noexcept { return !op || op->isDone; }

void Routine::AsyncAwaiter::await_suspend(Handle h) noexcept {
    h.promise().kind = WaitKind::Async;
    h.promise().op = op;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.kind = WaitKind::GameTime;
    p.until = Runtime::Get().time.time + seconds;
    // The frame makes even a wait of 0 seconds last until a later frame.
    p.frame = Frame();
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.kind = WaitKind::RealTime;
    p.until = Runtime::Get().time.realtime + seconds;
    p.frame = Frame();
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().kind = WaitKind::NextFrame;
    h.promise().frame = Frame();
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.kind = WaitKind::EndOfFrame;
    // Asked for during the end-of-frame pass itself: the next frame's end.
    p.frame = Frame();
}

void WaitForFixedUpdate::await_suspend(Routine::Handle h) const noexcept {
    h.promise().kind = WaitKind::FixedUpdate;
    // Counts fixed steps, not frames, since one frame can run several: asked for in step 7, it
    // ends in step 8.
    h.promise().frame = Runtime::Get().time.fixedStepCount;
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    auto& p = h.promise();
    p.kind = WaitKind::Condition;
    // The test moves into the promise, where it is evaluated again each time the wait is polled.
    p.condition = std::move(condition);
    p.conditionValue = true;
    p.frame = Frame();
}

void WaitWhile::await_suspend(Routine::Handle h) noexcept {
    auto& p = h.promise();
    p.kind = WaitKind::Condition;
    p.condition = std::move(condition);
    p.conditionValue = false;
    p.frame = Frame();
}

}  // namespace engine
