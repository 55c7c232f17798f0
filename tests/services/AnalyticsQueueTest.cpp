// The analytics queue and its sender against the real local collector on 127.0.0.1: batches,
// faults that must leave every event queued, answers lost on the way back, bad addresses and a
// damaged queue file.
#include "AnalyticsTestSupport.hpp"

#include <fstream>

namespace {

using engine::Json;

// Events are queued in a file, sent to a local collector in batches, and leave the queue only once
// the collector has confirmed them. The tests break one link at a time, such as the collector, its
// answer, the queue file or the request body, and compare what is still queued with what the
// collector has stored. Queue3 gives them three events and returns the last one's id, which is the
// install id and a running number. The collector tells events apart by that id, so a batch can be
// sent again without being stored twice.
std::string Queue3() {
    std::string last;
    for (int i = 0; i < 3; ++i)
        last = engine::Analytics::Enqueue("app", "level_up", Json::array({Json::array({"level", i})}));
    return last;
}

// Each case adds three events on top of those the earlier faults left behind, so the queue grows
// 3, 6, 9 up to 18 while nothing is stored. Once the fault is cleared, all 18 go out, and equal
// stored and delivery counts show that no faulty round had recorded any of them.
TEST_F(AnalyticsQueueTest, EveryFaultOfTheCollectorKeepsTheQueueWholeAndTheGamePlaying) {
    // Starts from the settings in force, so only the timeout changes.
    engine::Analytics::Settings s = engine::Analytics::Current();
    s.timeoutSeconds = 0.5;  // the stalled collector answers after 3 s
    engine::Analytics::Configure(s);
    struct Case {
        const char* name;
        collector::Fault fault;
        bool stopped;
    } cases[] = {{"refused", collector::Fault::None, true},        {"time-out", collector::Fault::Stall, false},
                 {"500", collector::Fault::ServerError, false},     {"garbage", collector::Fault::Garbage, false},
                 {"truncated", collector::Fault::Truncated, false}, {"huge", collector::Fault::Huge, false}};
    size_t queued = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stopped) collector->Stop();
        collector->fault = c.fault;
        ASSERT_FALSE(Queue3().empty());
        queued += 3;
        PumpOnce();
        engine::Runtime::Get().RunFrames(2);
        EXPECT_EQ(engine::Analytics::Queued(), queued);
        EXPECT_EQ(collector->Totals().stored, 0);
        if (c.stopped) {
            // Only the first case needs the collector down; the later faults are answers from a
            // running one.
            ASSERT_TRUE(collector->Start());
        }
    }
    collector->fault = collector::Fault::None;
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(collector->Totals().stored, static_cast<int64_t>(queued));
    EXPECT_EQ(collector->Totals().deliveries, static_cast<int64_t>(queued));
    EXPECT_FALSE(engine::Report::Build()["events"].dump().find("analytics batch kept") == std::string::npos);
}

TEST_F(AnalyticsQueueTest, ABatchWhoseAnswerWasLostIsSentAgainAndKeptOnce) {
    // The collector records the batch but the sender never hears of it, so one delivery is counted
    // while all three events stay queued.
    collector->fault = collector::Fault::LoseAnswer;
    const std::string id = Queue3();
    PumpOnce();
    EXPECT_EQ(engine::Analytics::Queued(), 3u);
    EXPECT_EQ(collector->Deliveries(id), 1);
    collector->fault = collector::Fault::None;
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(collector->Deliveries(id), 2) << "sent twice";
    EXPECT_EQ(collector->Totals().stored, 3) << "kept once";
}

TEST_F(AnalyticsQueueTest, EventsOutliveARestartOfTheGameAndAreNumberedOn) {
    const std::string first = Queue3();
    const std::string install = engine::Analytics::InstallId();
    EXPECT_EQ(first, install + "-3");
    engine::Analytics::Close();
    ASSERT_TRUE(engine::Analytics::Open((dir_ / "analytics.sqlite").string()));
    EXPECT_EQ(engine::Analytics::InstallId(), install);
    EXPECT_EQ(engine::Analytics::Queued(), 3u);
    // The number continues from the queue file: three events came before the restart, so this one
    // is 4, and its id cannot collide with one already sent.
    EXPECT_EQ(engine::Analytics::Enqueue("app", "again"), install + "-4");
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(collector->Totals().stored, 4);
}

// Plain http is taken for this machine only; another host needs https, and other schemes are
// refused.
TEST_F(AnalyticsQueueTest, OnlySafeCollectorAddressesAreTaken) {
    struct Case {
        const char* url;
        bool taken;
    } cases[] = {{"http://127.0.0.1:9/", true},     {"http://localhost:9", true},
                 {"https://collect.example.com", true}, {"http://collect.example.com", false},
                 {"ftp://127.0.0.1", false},          {"file:///etc/passwd", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Resets the settings, so that each address is judged without the ones before it.
        engine::Analytics::Configure({});
        EXPECT_EQ(engine::Analytics::AddCollector(c.url), c.taken);
    }
}

TEST_F(AnalyticsQueueTest, ADamagedQueueFileIsMovedAsideAndAFreshOneStarted) {
    // The queue must let go of its file before the test overwrites it with bytes that are no
    // database.
    engine::Analytics::Close();
    const std::string path = (dir_ / "analytics.sqlite").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    ASSERT_TRUE(engine::Analytics::Open(path));
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
    EXPECT_FALSE(Queue3().empty());
    ASSERT_TRUE(Deliver());
}

// The bodies are posted directly, since the queue would not produce them: broken JSON, a number in
// place of the list, an event without an id, and a revenue that has only a currency.
TEST_F(AnalyticsQueueTest, TheCollectorRefusesABadBatchWhole) {
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {{"not json", "{{"},
                 {"no list", R"({"events": 3})"},
                 {"no id", R"({"events": [{"name": "a", "day": "2026-01-01", "service": "app"}]})"},
                 {"bad revenue", R"({"events": [{"id": "x", "name": "a", "day": "d", "service": "app", "revenue": {"currency": "USD"}}]})"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Web::Request r;
        r.url = collector->address() + "/batch";
        r.method = "POST";
        r.body = c.body;
        // Stays 0 if no answer comes, which fails the check as well. The callback writes to this
        // local, so the wait for the web workers has to come before it is read or goes out of
        // scope.
        long status = 0;
        engine::Web::SendOnWorker(r, [&](engine::Web::Response response) { status = response.status; });
        engine::Web::WaitIdle(10);
        EXPECT_EQ(status, 400);
    }
    EXPECT_EQ(collector->Totals().stored, 0);
}

}  // namespace
