#include "engine/MainThreadQueue.hpp"

#include "engine/Log.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct MainThreadQueue::Job : std::enable_shared_from_this<Job> {
    std::string what;
    uint64_t due = 0;    // the frame whose start hands it over
    bool fixed = false;  // handed over on that frame (begun in lockstep, or pinned)
    int holds = 0;       // under the queue's lock
    std::vector<std::function<void()>> actions;
};

namespace {
struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> actions;
    // Set with the lock held whenever `actions` is non-empty or a job waits: an idle frame checks it
    // without locking.
    std::atomic<bool> any{false};
    std::vector<std::shared_ptr<MainThreadQueue::Job>> jobs;  // the fixed ones, in the order begun
    std::condition_variable jobDone;
    uint64_t frame = 0;
    std::atomic<bool> lockstep{false};
};

// Leaked on purpose: worker threads may still enqueue while statics are torn down.
Queue& TheQueue() {
    static Queue* queue = new Queue();
    return *queue;
}

// The job this thread works for, inside a Working scope.
thread_local MainThreadQueue::Job* tWorkingFor = nullptr;

void Run(std::vector<std::function<void()>>& batch) {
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
}  // namespace

struct MainThreadQueue::Hold::Token {
    std::shared_ptr<Job> job;
    explicit Token(std::shared_ptr<Job> j) : job(std::move(j)) {}
    ~Token() {
        Queue& q = TheQueue();
        std::lock_guard lock(q.mutex);
        if (--job->holds == 0) q.jobDone.notify_all();
    }
};

void MainThreadQueue::Enqueue(std::function<void()> action) {
    if (!action) return;
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    if (Job* job = tWorkingFor; job && job->fixed)
        job->actions.push_back(std::move(action));
    else
        q.actions.push_back(std::move(action));
    q.any.store(true, std::memory_order_release);
}

MainThreadQueue::Hold MainThreadQueue::Begin(const std::string& what, bool pinned) {
    Queue& q = TheQueue();
    Hold hold;
    if (Job* job = tWorkingFor) {
        std::lock_guard lock(q.mutex);
        ++job->holds;
        hold.token_ = std::make_shared<Hold::Token>(job->shared_from_this());
        return hold;
    }
    auto job = std::make_shared<Job>();
    job->what = what;
    {
        std::lock_guard lock(q.mutex);
        job->due = q.frame + 1;
        job->fixed = pinned || q.lockstep.load();
        job->holds = 1;
        if (job->fixed) {
            q.jobs.push_back(job);
            q.any.store(true, std::memory_order_release);
        }
    }
    hold.token_ = std::make_shared<Hold::Token>(std::move(job));
    return hold;
}

MainThreadQueue::Working::Working(Hold hold) : hold_(std::move(hold)), previous_(tWorkingFor) {
    tWorkingFor = hold_.token_ ? hold_.token_->job.get() : nullptr;
}

MainThreadQueue::Working::~Working() {
    tWorkingFor = previous_;
    hold_ = Hold();
}

void MainThreadQueue::Drain() {
    Queue& q = TheQueue();
    // One queued after this check waits for the next frame, as it would after the swap.
    if (!q.any.load(std::memory_order_acquire)) return;
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.actions);
        q.any.store(!q.jobs.empty(), std::memory_order_relaxed);
    }
    Run(batch);
    // The jobs due by this frame, in the order begun, each once it is done.
    while (true) {
        std::shared_ptr<Job> job;
        bool late = false;
        {
            std::unique_lock lock(q.mutex);
            auto due = std::find_if(q.jobs.begin(), q.jobs.end(), [&](const auto& j) { return j->due <= q.frame; });
            if (due == q.jobs.end()) break;
            job = *due;
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kLongestWaitSeconds);
            late = !q.jobDone.wait_until(lock, until, [&] { return job->holds == 0; });
            // A late job is no longer handed over on a frame: the rest of its actions come when it ends.
            if (late) job->fixed = false;
            q.jobs.erase(std::find(q.jobs.begin(), q.jobs.end(), job));
            batch.clear();
            batch.swap(job->actions);
            q.any.store(!q.jobs.empty() || !q.actions.empty(), std::memory_order_relaxed);
        }
        if (late)
            Log::Error("the background work " + job->what + " was not done after " +
                       std::to_string(static_cast<int>(kLongestWaitSeconds)) + " s; the game goes on without it");
        Run(batch);
    }
}

void MainThreadQueue::BeginFrame() {
    Queue& q = TheQueue();
    {
        std::lock_guard lock(q.mutex);
        ++q.frame;
    }
    Drain();
}

size_t MainThreadQueue::Pending() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    size_t n = q.actions.size();
    for (const auto& job : q.jobs) n += job->actions.size();
    return n;
}

void MainThreadQueue::SetLockstep(bool on) { TheQueue().lockstep = on; }
bool MainThreadQueue::Lockstep() { return TheQueue().lockstep; }

size_t MainThreadQueue::JobsWaiting() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.jobs.size();
}

}  // namespace engine

namespace engine {
namespace {
// Static initialisation runs on the thread that starts the program.
const std::thread::id kMainThread = std::this_thread::get_id();
}  // namespace

bool MainThreadQueue::OnMainThread() { return std::this_thread::get_id() == kMainThread; }

}  // namespace engine
