#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

using engine::MainThreadQueue;

namespace {

class MainThreadQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Log::ResetCounts();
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
    int offThread = 0;

    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) {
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
    MainThreadQueue::Drain();

    EXPECT_EQ(MainThreadQueue::Pending(), 0u);
    EXPECT_EQ(offThread, 0);
    std::vector<int> expected(kEach);
    std::iota(expected.begin(), expected.end(), 0);
    for (int p = 0; p < kProducers; ++p) EXPECT_EQ(seen[p], expected) << "producer " << p;
}

TEST_F(MainThreadQueueTest, ActionsQueuedDuringDrainWaitForTheNextOne) {
    // An action that queues itself again runs once a frame instead of forever.
    int runs = 0;
    bool stop = false;
    std::function<void()> again = [&] {
        ++runs;
        if (!stop) MainThreadQueue::Enqueue(again);
    };
    MainThreadQueue::Enqueue(again);
    EXPECT_EQ(MainThreadQueue::Pending(), 1u);
    for (int frame = 1; frame <= 3; ++frame) {
        MainThreadQueue::Drain();
        EXPECT_EQ(runs, frame);
        EXPECT_EQ(MainThreadQueue::Pending(), 1u);
    }
    stop = true;
    MainThreadQueue::Drain();
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(MainThreadQueue::Pending(), 0u);
}

TEST_F(MainThreadQueueTest, ThrowingActionsAreLoggedAndTheRestStillRun) {
    struct NotAnException {};
    std::vector<int> ran;
    const std::vector<std::function<void()>> throwers = {
        [] { throw std::runtime_error("boom"); },
        [] { throw 42; },
        [] { throw NotAnException{}; },
    };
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

}  // namespace
