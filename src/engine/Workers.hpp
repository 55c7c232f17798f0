#pragma once
// Background work on threads kept for the whole run. A job goes to a thread that waits for
// work, and one more thread is started only when every kept one is busy, so jobs never wait
// for each other. The threads never end: under mimalloc a thread's end hands its heap's pages
// over (about a million instructions for a thread that parsed a level), and a start costs too.
#include <functional>
#include <memory>

namespace engine::Workers {

// One job handed to a kept thread.
class Job {
public:
    Job() = default;
    // True from the hand-over until Wait() has returned (as a thread is joinable until joined).
    bool Pending() const { return state_ != nullptr; }
    // Blocks until the job has run and its function (with all it captured) is destroyed.
    void Wait();

    struct State;

private:
    friend Job Run(std::function<void()> work);
    std::shared_ptr<State> state_;
};

Job Run(std::function<void()> work);

// Threads started so far (they never end).
int Threads();

}  // namespace engine::Workers
