#pragma once
// Hands work from loader, audio and network threads to the main thread, where
// the scene may be touched. The engine drains it once a frame.
//
// Work done off the main thread for the game (a web request and what follows from its answer, a
// ping, a level parsed) is a job. The initiating thread takes a `Hold` with `Begin` and gives it to
// the thread doing the work, which works inside a `Working` scope: what that thread enqueues
// belongs to the job, and work it passes on (another `Begin` there, e.g. a second request made from
// the first one's answer) stays part of the same job. The job is done when every hold is let go.
//
// In lockstep (runs stepped at a fixed rate: headless, pictures) a job's actions run at the start of
// the frame after the one it began in, however long its threads take: the main thread waits there for
// a job that is not done yet. So two runs of one seed take every answer on the same frame, whatever
// the wall clock. Out of lockstep (a window's measured frames) they run at the first frame start
// after they were enqueued, as soon as ready. A pinned job (a level parse the frame waits for) is
// handed over on its frame in both.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class MainThreadQueue {
public:
    // Safe from any thread.
    static void Enqueue(std::function<void()> action);
    // Runs, on the calling thread and in order, what was queued before the call, then the actions
    // of the jobs due by the current frame (waiting for those not done yet).
    // Actions queued meanwhile wait for the next Drain, so an action that
    // re-queues itself cannot stall the frame. A throwing action is logged and
    // the rest still run.
    static void Drain();
    // A frame starts: counts it, then drains. The runtime calls it first thing in a frame.
    static void BeginFrame();
    // Actions waiting for a Drain (the jobs' ones included).
    static size_t Pending();
    // Whether the caller is the main thread (the one that started the program).
    static bool OnMainThread();

    struct Job;
    // One hold on a job; copies share it, and it is let go when the last copy goes.
    class Hold {
    public:
        Hold() = default;
        explicit operator bool() const { return static_cast<bool>(token_); }

    private:
        friend class MainThreadQueue;
        struct Token;
        std::shared_ptr<Token> token_;
    };
    // On a thread working for a job: that job, held once more. Elsewhere: a new job, due at the next
    // frame start (`what` names it in the log if it never ends).
    static Hold Begin(const std::string& what, bool pinned = false);
    // Binds the calling thread to the job of `hold` while in scope; the hold is let go at its end.
    class Working {
    public:
        explicit Working(Hold hold);
        ~Working();
        Working(const Working&) = delete;
        Working& operator=(const Working&) = delete;

    private:
        Hold hold_;
        Job* previous_;
    };
    static void SetLockstep(bool on);
    static bool Lockstep();
    // Jobs begun in lockstep or pinned whose actions are not handed over yet.
    static size_t JobsWaiting();
    // How long a frame waits for a job before it says so and goes on without it (its actions then
    // come when it ends): a hung worker must not hang the run.
    static constexpr double kLongestWaitSeconds = 120;
};

}  // namespace engine
