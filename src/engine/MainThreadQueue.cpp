#include "engine/MainThreadQueue.hpp"

#include "engine/Log.hpp"

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {
struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> actions;
    // Set with the lock held whenever `actions` is non-empty: an idle frame checks it without locking.
    std::atomic<bool> any{false};
};

// Leaked on purpose: worker threads may still enqueue while statics are torn down.
Queue& TheQueue() {
    static Queue* queue = new Queue();
    return *queue;
}
}  // namespace

void MainThreadQueue::Enqueue(std::function<void()> action) {
    if (!action) return;
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.actions.push_back(std::move(action));
    q.any.store(true, std::memory_order_release);
}

void MainThreadQueue::Drain() {
    Queue& q = TheQueue();
    // One queued after this check waits for the next frame, as it would after the swap.
    if (!q.any.load(std::memory_order_acquire)) return;
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.actions);
        q.any.store(false, std::memory_order_relaxed);
    }
    // Run unlocked: actions may enqueue, and producers must not wait on them.
    for (auto& action : batch) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error(std::string("Main thread action threw: ") + e.what());
        } catch (...) {
            Log::Error("Main thread action threw a non-standard exception");
        }
    }
}

size_t MainThreadQueue::Pending() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.actions.size();
}

}  // namespace engine

namespace engine {
namespace {
// Static initialisation runs on the thread that starts the program.
const std::thread::id kMainThread = std::this_thread::get_id();
}  // namespace

bool MainThreadQueue::OnMainThread() { return std::this_thread::get_id() == kMainThread; }

}  // namespace engine
