#include "engine/Workers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using engine::Workers::Job;
namespace Workers = engine::Workers;

// Set when the last copy of what a job captured is destroyed.
struct Witness {
    std::atomic<bool>* gone;
    ~Witness() { gone->store(true); }
};

TEST(Workers, AWaitReturnsOnceTheJobHasRunAndWhatItCapturedIsGone) {
    Job idle;
    EXPECT_FALSE(idle.Pending());
    idle.Wait();  // nothing handed over: returns at once

    for (int i = 0; i < 20; ++i) {
        std::atomic<bool> ran{false}, gone{false};
        auto witness = std::make_shared<Witness>(Witness{&gone});
        Job job = Workers::Run([&ran, witness] { ran = true; });
        witness.reset();
        EXPECT_TRUE(job.Pending());
        job.Wait();
        EXPECT_FALSE(job.Pending());
        EXPECT_TRUE(ran.load());
        EXPECT_TRUE(gone.load()) << "a job's captures outlive its wait, as a joined thread's never do";
        job.Wait();  // a second wait is harmless
    }
}

TEST(Workers, JobsOneAfterAnotherShareAThreadAndBusyOnesNeverWaitForEachOther) {
    // One after another: the thread that ran a job takes the next.
    {
        Job warm = Workers::Run([] {});
        warm.Wait();
    }
    const int before = engine::Workers::Threads();
    for (int i = 0; i < 50; ++i) {
        Job job = Workers::Run([] {});
        job.Wait();
    }
    EXPECT_LE(engine::Workers::Threads() - before, 1) << "finished threads are kept and used again";

    // Five jobs that each wait for all five to have started: only five threads at once can
    // finish them (a bounded wait keeps a broken pool from hanging the suite).
    constexpr int kJobs = 5;
    std::mutex m;
    std::condition_variable cv;
    int started = 0;
    std::atomic<int> metAll{0};
    std::vector<Job> jobs;
    for (int i = 0; i < kJobs; ++i)
        jobs.push_back(Workers::Run([&] {
            std::unique_lock lock(m);
            ++started;
            cv.notify_all();
            if (cv.wait_for(lock, std::chrono::seconds(30), [&] { return started == kJobs; })) ++metAll;
        }));
    for (Job& j : jobs) j.Wait();
    EXPECT_EQ(metAll.load(), kJobs) << "a job handed over while every kept thread is busy gets a thread of its own";
}

}  // namespace
