/*
 * Checks the bounded event record: it keeps the first kKeptFirst and last kKeptLast events, counts
 * the ones dropped between, and lets a reader carry on by event index. Each event carries its own
 * index as its detail, so a kept event shows which one it is. The record is shared state, so it is
 * cleared before and after the test.
 */
#include "EngineTestSupport.hpp"

#include "engine/Report.hpp"

using namespace engine;

class ReportTest : public EngineTest {
protected:
    void TearDown() override {
        Report::Clear();
        EngineTest::TearDown();
    }
};

TEST_F(ReportTest, ALongRunKeepsItsFirstAndLastEventsAndCountsTheRest) {
    Report::Clear();
    // 2000 more than can be kept, so exactly that many fall into the gap.
    const size_t total = Report::kKeptFirst + Report::kKeptLast + 2000;
    for (size_t i = 0; i < total; ++i) Report::Note("tick", static_cast<int>(i));
    Json r = Report::Build();
    const Json& events = r["events"];
    ASSERT_EQ(events.size(), Report::kKeptFirst + Report::kKeptLast);
    EXPECT_EQ(events[0]["detail"], 0);
    EXPECT_EQ(events[Report::kKeptFirst - 1]["detail"], static_cast<int>(Report::kKeptFirst - 1));
    EXPECT_EQ(events[Report::kKeptFirst]["detail"], static_cast<int>(Report::kKeptFirst + 2000)) << "the gap";
    EXPECT_EQ(events.back()["detail"], static_cast<int>(total - 1));
    EXPECT_EQ(r["eventsDropped"], 2000);
    EXPECT_EQ(Report::DroppedEvents(), 2000u);
    EXPECT_EQ(Report::NotedCount(), total);

    // A reader that remembers how far it read sees each later event once, across the gap.
    const auto firstSeenFrom = [](size_t index) {
        int seen = -1;
        int visits = 0;
        Report::FindSince(index, [&](const Json& e) {
            if (visits++ == 0) seen = e["detail"].get<int>();
            // False keeps the search going, so visits counts every kept event from index on.
            return false;
        });
        return std::pair{seen, visits};
    };
    EXPECT_EQ(firstSeenFrom(0), std::pair(0, static_cast<int>(Report::kKeptFirst + Report::kKeptLast)));
    EXPECT_EQ(firstSeenFrom(Report::kKeptFirst - 1), std::pair(static_cast<int>(Report::kKeptFirst - 1), static_cast<int>(Report::kKeptLast + 1)));
    EXPECT_EQ(firstSeenFrom(Report::kKeptFirst), std::pair(static_cast<int>(Report::kKeptFirst + 2000), static_cast<int>(Report::kKeptLast)))
        << "a dropped index reads on from the kept tail";
    EXPECT_EQ(firstSeenFrom(total - 1), std::pair(static_cast<int>(total - 1), 1));
    EXPECT_EQ(firstSeenFrom(total), std::pair(-1, 0));
    // Only the final event matches, so the search has to pass over the gap before it returns true.
    EXPECT_TRUE(Report::FindSince(0, [&](const Json& e) { return e["detail"] == static_cast<int>(total - 1); }));

    Report::Clear();
    // The name events refers into r and must not be read after this assignment.
    r = Report::Build();
    EXPECT_TRUE(r["events"].empty());
    EXPECT_EQ(r["eventsDropped"], 0);
    EXPECT_FALSE(r.contains("error"));
    Report::SetError("no scene named X");
    EXPECT_EQ(Report::Build()["error"], "no scene named X");
}
