#pragma once
// The analytics queue against the real local collector: the test opens the queue in its own
// folder, starts the collector on a free port of 127.0.0.1 with its own file and points the
// queue at it. Pumping steps a clock of its own, so back-off waits take no real time; each pump
// waits for the web workers and runs what they handed to the main thread.
#include "core/CoreTestSupport.hpp"

#include "CollectorServer.hpp"
#include "core/base/TimeManager.hpp"
#include "engine/Analytics.hpp"
#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Web.hpp"

#include <cstdlib>
#include <memory>
#include <string>

class AnalyticsQueueTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        setenv("SKYLINE_REACHABILITY", "lan", 1);
        engine::Report::Clear();
        collector = std::make_unique<collector::CollectorServer>((dir_ / "collector.sqlite").string());
        ASSERT_TRUE(collector->Start("127.0.0.1", 0));
        Connect();
    }
    void TearDown() override {
        engine::Web::WaitIdle(10);
        engine::MainThreadQueue::Drain();
        engine::Analytics::Close();
        engine::Analytics::Configure({});
        if (collector) collector->Stop();
        collector.reset();
        TimeManager::ClearPauses();
        engine::Time::SetTimeScale(1);
        unsetenv("SKYLINE_REACHABILITY");
        CoreTest::TearDown();
    }
    void Connect(int batchSize = 50) {
        engine::Analytics::Settings s;
        s.collectors = {collector->address()};
        s.batchSize = batchSize;
        s.timeoutSeconds = 2;
        engine::Analytics::Configure(s);
        ASSERT_TRUE(engine::Analytics::Open((dir_ / "analytics.sqlite").string()));
    }
    // One pump and its answer.
    void PumpOnce() {
        clock += 100;  // past any interval or back-off
        engine::Analytics::Pump(clock);
        engine::Web::WaitIdle(10);
        engine::MainThreadQueue::Drain();
    }
    // Pumps until the queue is empty; false after `tries`.
    bool Deliver(int tries = 50) {
        for (int i = 0; i < tries && engine::Analytics::Queued() > 0; ++i) PumpOnce();
        return engine::Analytics::Queued() == 0;
    }
    engine::Json Summary() const { return engine::Json::parse(collector->Summary()); }
    int64_t CountOf(const std::string& name) const {
        int64_t n = 0;
        const engine::Json summary = Summary();
        for (const auto& e : summary["events"])
            if (e["name"] == name) n += e["count"].get<int64_t>();
        return n;
    }

    std::unique_ptr<collector::CollectorServer> collector;
    double clock = 0;
};
