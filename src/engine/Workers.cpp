#include "engine/Workers.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine::Workers {

struct Job::State {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
};

namespace {

struct Task {
    std::function<void()> work;
    std::shared_ptr<Job::State> state;
};

struct Pool {
    std::mutex m;
    std::condition_variable cv;
    std::deque<Task> queue;
    int idle = 0;  // threads waiting for a task
    int threads = 0;
};

// Never destroyed: kept threads still wait on it while the process exits.
Pool& P() {
    static Pool& p = *new Pool;
    return p;
}

void Serve() {
    Pool& p = P();
    std::unique_lock lock(p.m);
    ++p.idle;
    for (;;) {
        p.cv.wait(lock, [&] { return !p.queue.empty(); });
        --p.idle;
        Task task = std::move(p.queue.front());
        p.queue.pop_front();
        lock.unlock();
        task.work();
        // What the job captured goes before anyone waiting hears it is done, as with a join.
        task.work = nullptr;
        const std::shared_ptr<Job::State> state = std::move(task.state);
        // Counted as waiting before the job is heard done: a job handed over right after the
        // wait finds this thread, and one after another never start a second.
        lock.lock();
        ++p.idle;
        {
            std::lock_guard done(state->m);
            state->done = true;
        }
        state->cv.notify_all();
    }
}

}  // namespace

void Job::Wait() {
    if (!state_) return;
    std::unique_lock lock(state_->m);
    state_->cv.wait(lock, [&] { return state_->done; });
    lock.unlock();
    state_.reset();
}

Job Run(std::function<void()> work) {
    Job job;
    job.state_ = std::make_shared<Job::State>();
    Pool& p = P();
    bool start = false;
    {
        std::lock_guard lock(p.m);
        p.queue.push_back(Task{std::move(work), job.state_});
        // Every waiting thread may already be spoken for by tasks queued before this one.
        if (static_cast<int>(p.queue.size()) > p.idle) {
            start = true;
            ++p.threads;
        }
    }
    if (start)
        std::thread(Serve).detach();
    else
        p.cv.notify_one();
    return job;
}

int Threads() {
    std::lock_guard lock(P().m);
    return P().threads;
}

}  // namespace engine::Workers
