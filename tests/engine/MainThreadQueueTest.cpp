/*
 * Checks the queue that carries actions from worker threads to the thread that drains it. The
 * first fixture calls Drain by hand; the second lets the runtime's frames do it and adds jobs. A
 * job starts with Begin on the main thread, and the worker moves the resulting hold into a Working
 * object that lasts while it works and enqueues. In lockstep a frame waits for the jobs begun
 * before it, so results land on a fixed frame whatever the wall time; out of lockstep only pinned
 * jobs are waited for. Queue, lockstep switch and log counts are shared by the whole process, so
 * the fixtures set and restore them.
 */
#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Runtime.hpp"
#include "engine/Web.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using engine::MainThreadQueue;

namespace {

class MainThreadQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Log::ResetCounts();
        // Starts from an empty queue, since leftovers would run among this test's actions and
        // upset the Pending counts.
        MainThreadQueue::Drain();
    }
    void TearDown() override {
        MainThreadQueue::Drain();
        engine::Log::SetQuiet(false);
    }
};

TEST_F(MainThreadQueueTest, ActionsFromManyThreadsRunOnceEachInOrderOnTheDrainingThread) {
    constexpr int kProducers = 8;
    constexpr int kEach = 2000;
    const auto drainer = std::this_thread::get_id();
    // Only the draining thread touches these.
    std::vector<std::vector<int>> seen(kProducers);
    // A plain int is enough, because actions are expected on the draining thread alone; one that
    // ran elsewhere would leave a non-zero count.
    int offThread = 0;

    // Atomic because the producers raise it while the main thread polls it.
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) {
                // p and i are copied, since the loop has moved on by the time the action runs. The
                // rest is captured by reference and outlives the last drain.
                MainThreadQueue::Enqueue([&, p, i] {
                    if (std::this_thread::get_id() != drainer) ++offThread;
                    seen[p].push_back(i);
                });
            }
            ++finished;
        });
    }
    // Drain like frames do, while the producers are still at it.
    while (finished < kProducers) MainThreadQueue::Drain();
    for (auto& t : producers) t.join();
    // The loop can end with actions still queued: a producer may enqueue its last ones and raise
    // finished after the loop's final Drain has begun. After the joins nothing new can arrive, so
    // one more drain empties the queue.
    MainThreadQueue::Drain();

    EXPECT_EQ(MainThreadQueue::Pending(), 0u);
    EXPECT_EQ(offThread, 0);
    std::vector<int> expected(kEach);
    std::iota(expected.begin(), expected.end(), 0);
    // Each producer's numbers must read 0 to 1999. A lost, doubled or swapped action breaks the
    // equality, while the interleaving of different producers is left open.
    for (int p = 0; p < kProducers; ++p) EXPECT_EQ(seen[p], expected) << "producer " << p;
}

TEST_F(MainThreadQueueTest, ActionsQueuedDuringDrainWaitForTheNextOne) {
    // An action that queues itself again runs once a frame instead of forever.
    int runs = 0;
    bool stop = false;
    // A lambda cannot name itself, so it is stored in a named function and captured by reference,
    // which lets it queue itself again.
    std::function<void()> again = [&] {
        ++runs;
        if (!stop) MainThreadQueue::Enqueue(again);
    };
    MainThreadQueue::Enqueue(again);
    EXPECT_EQ(MainThreadQueue::Pending(), 1u);
    for (int frame = 1; frame <= 3; ++frame) {
        MainThreadQueue::Drain();
        EXPECT_EQ(runs, frame);
        // The one pending action is the one queued during the drain just finished; a drain that
        // also took new arrivals would never return here.
        EXPECT_EQ(MainThreadQueue::Pending(), 1u);
    }
    // The fourth run no longer queues itself, so the count ends at 3 + 1 = 4 and nothing that
    // refers to these locals stays queued.
    stop = true;
    MainThreadQueue::Drain();
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(MainThreadQueue::Pending(), 0u);
}

TEST_F(MainThreadQueueTest, ThrowingActionsAreLoggedAndTheRestStillRun) {
    // Like the int, this type does not derive from std::exception, so a handler for that base
    // alone would let it through.
    struct NotAnException {};
    std::vector<int> ran;
    const std::vector<std::function<void()>> throwers = {
        [] { throw std::runtime_error("boom"); },
        [] { throw 42; },
        [] { throw NotAnException{}; },
    };
    // Queues 0, throw, 1, throw, 2, throw, and then 99. Reading back 0, 1, 2, 99 shows that each
    // throw cost nothing but its own action.
    for (size_t i = 0; i < throwers.size(); ++i) {
        MainThreadQueue::Enqueue([&, i] { ran.push_back(static_cast<int>(i)); });
        MainThreadQueue::Enqueue(throwers[i]);
    }
    MainThreadQueue::Enqueue([&] { ran.push_back(99); });
    MainThreadQueue::Drain();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 99}));
    EXPECT_EQ(engine::Log::ErrorCount(), 3);
    EXPECT_EQ(MainThreadQueue::Pending(), 0u);
}

// Background jobs handed over by the frame: the runtime's real frames, real threads that really take
// their time, a real web server on 127.0.0.1.
class BackgroundJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Runtime::Get().Reset();
        // Zeroed after the runtime's reset, so errors logged during the reset do not count against
        // the test.
        engine::Log::ResetCounts();
        MainThreadQueue::SetLockstep(true);
        engine::Runtime::Get().RunFrames(2);
    }
    void TearDown() override {
        // Runs before lockstep is switched off, so a test that left it on has its remaining jobs
        // handed over under the same rule.
        engine::Runtime::Get().RunFrames(1);
        MainThreadQueue::SetLockstep(false);
        engine::Runtime::Get().Reset();
        engine::Log::SetQuiet(false);
    }
    // Frames run, one at a time, until `done` holds; how many it took (at most 50).
    static int FramesUntil(const std::function<bool()>& done) {
        // The check follows the frame, so 1 means the very next frame, even if the condition held
        // beforehand. Fifty misses give -1, which no caller expects.
        for (int n = 1; n <= 50; ++n) {
            engine::Runtime::Get().RunFrames(1);
            if (done()) return n;
        }
        return -1;
    }
    static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

TEST_F(BackgroundJobTest, InLockstepAJobIsHandedOverAtTheNextFrameWhateverItsWallTime) {
    // A job done at once, one a little slower than frames run, one much slower, and one that
    // passes its work on to a second thread half way through: each lands on the same frame.
    struct Case {
        int ms;
        bool passedOn;
    };
    for (const Case c : {Case{0, false}, Case{30, false}, Case{250, false}, Case{0, true}, Case{250, true}}) {
        SCOPED_TRACE("a job of " + std::to_string(c.ms) + " ms" + (c.passedOn ? ", passed on" : ""));
        bool ran = false;
        // Begin is evaluated on this thread while the lambda is built, so the job is open before
        // the worker exists. Called inside the worker, it could come after the frame that should
        // wait for it. The lambda is mutable so that the hold can be moved out.
        std::thread worker([hold = MainThreadQueue::Begin("a test job"), &ran, c]() mutable {
            MainThreadQueue::Working working(std::move(hold));
            if (!c.passedOn) {
                Sleep(c.ms);
                MainThreadQueue::Enqueue([&ran] { ran = true; });
                return;
            }
            // The second job begins while working still holds the first, so there is no moment
            // without an open job for a frame to slip through.
            std::thread([hold = MainThreadQueue::Begin("its second half"), &ran, c]() mutable {
                MainThreadQueue::Working working(std::move(hold));
                Sleep(c.ms);
                MainThreadQueue::Enqueue([&ran] { ran = true; });
            }).detach();
        });
        // The 0 ms worker may already have finished, yet its job counts until a frame has handed
        // it over.
        EXPECT_EQ(MainThreadQueue::JobsWaiting(), 1u);
        EXPECT_EQ(FramesUntil([&] { return ran; }), 1);
        EXPECT_EQ(MainThreadQueue::JobsWaiting(), 0u);
        worker.join();
    }
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
}

TEST_F(BackgroundJobTest, JobsDueOnOneFrameRunInTheOrderBegunNotTheOrderDone) {
    std::vector<std::string> ran;
    std::vector<std::thread> workers;
    for (const auto& [name, ms] : {std::pair<std::string, int>{"slow", 200}, {"quick", 0}, {"middle", 60}}) {
        // The init-captures give the thread its own copies: the pairs are gone once the loop ends,
        // and before C++20 a structured binding cannot be captured directly.
        workers.emplace_back([hold = MainThreadQueue::Begin(name), &ran, name = name, ms = ms]() mutable {
            MainThreadQueue::Working working(std::move(hold));
            Sleep(ms);
            MainThreadQueue::Enqueue([&ran, name] { ran.push_back(name + " 1"); });
            MainThreadQueue::Enqueue([&ran, name] { ran.push_back(name + " 2"); });
        });
    }
    // Stops at the first frame that ran anything, so the full list below also requires all three
    // jobs to land on that frame. They finish as quick, middle, slow but must run as slow, quick,
    // middle, each with its two actions together.
    EXPECT_EQ(FramesUntil([&] { return !ran.empty(); }), 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"slow 1", "slow 2", "quick 1", "quick 2", "middle 1", "middle 2"}));
    for (auto& w : workers) w.join();
}

TEST_F(BackgroundJobTest, OutOfLockstepWorkArrivesWhenReadyAndAPinnedJobStillOnItsFrame) {
    MainThreadQueue::SetLockstep(false);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    bool ran = false, pinnedRan = false;
    std::atomic<bool> enqueued{false};
    std::thread waiting([&, hold = MainThreadQueue::Begin("waiting")]() mutable {
        MainThreadQueue::Working working(std::move(hold));
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        MainThreadQueue::Enqueue([&ran] { ran = true; });
        // Raised after Enqueue, so whoever sees it true knows that the action is in the queue.
        enqueued = true;
    });
    // The true argument pins the job to its frame, so the next frame waits out the 150 ms although
    // lockstep is off.
    std::thread pinned([&, hold = MainThreadQueue::Begin("pinned", true)]() mutable {
        MainThreadQueue::Working working(std::move(hold));
        Sleep(150);
        MainThreadQueue::Enqueue([&pinnedRan] { pinnedRan = true; });
    });
    // The frames go on while the other job waits; the pinned one is waited for on the first.
    engine::Runtime::Get().RunFrames(1);
    EXPECT_TRUE(pinnedRan);
    engine::Runtime::Get().RunFrames(3);
    EXPECT_FALSE(ran);
    {
        // Set under the mutex that guards the wait's condition; otherwise the waiter could test
        // it, miss the notification and sleep on.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    while (!enqueued) std::this_thread::yield();
    EXPECT_EQ(FramesUntil([&] { return ran; }), 1);
    waiting.join();
    pinned.join();
}

TEST_F(BackgroundJobTest, AWebAnswerIsHandedOverOnTheSameFrameHoweverLateTheServerAnswers) {
    std::atomic<int> delayMs{0};
    httplib::Server server;
    server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        Sleep(delayMs);
        res.set_content("answered after " + std::to_string(delayMs.load()) + " ms", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    // Asserted before the thread exists, because a failed ASSERT returns at once and destroying a
    // joinable std::thread ends the process.
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    for (int ms : {0, 100, 400}) {
        SCOPED_TRACE(std::to_string(ms) + " ms");
        delayMs = ms;
        engine::Web::Request request;
        request.url = "http://127.0.0.1:" + std::to_string(port) + "/slow";
        std::string body;
        // A failure also leaves text in body, so the frame loop ends and the comparison prints the
        // reason.
        engine::Web::Send(request, [&body](engine::Web::Response r) { body = r.ok() ? r.body : "failed: " + r.error; });
        EXPECT_EQ(FramesUntil([&] { return !body.empty(); }), 1);
        EXPECT_EQ(body, "answered after " + std::to_string(ms) + " ms");
    }
    // Makes listen_after_bind return; without it the join would wait forever.
    server.stop();
    serving.join();
}

}  // namespace
