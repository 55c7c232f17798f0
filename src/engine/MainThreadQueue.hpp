#pragma once
// Hands work from loader, audio and network threads to the main thread, where
// the scene may be touched. The engine drains it once a frame.
#include <cstddef>
#include <functional>

namespace engine {

class MainThreadQueue {
public:
    // Safe from any thread.
    static void Enqueue(std::function<void()> action);
    // Runs, on the calling thread and in order, what was queued before the call.
    // Actions queued meanwhile wait for the next Drain, so an action that
    // re-queues itself cannot stall the frame. A throwing action is logged and
    // the rest still run.
    static void Drain();
    // Actions waiting for a Drain.
    static size_t Pending();
    // Whether the caller is the main thread (the one that started the program).
    static bool OnMainThread();
};

}  // namespace engine
