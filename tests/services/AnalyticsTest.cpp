// The analytics fan-out, the session clock and the progression events, through the real queue
// file and the real local collector over HTTP on 127.0.0.1.
#include "AnalyticsTestSupport.hpp"

#include "engine/PrefStore.hpp"
#include "services/AdsAnalyticsController.hpp"
#include "services/ByteBrewManager.hpp"
#include "services/CrashlyticsInit.hpp"
#include "services/GameAnalyticsController.hpp"
#include "services/SessionAnalyticsManager.hpp"

#include <thread>

namespace {

using engine::Json;

class AnalyticsTest : public AnalyticsQueueTest {
protected:
    void Build(bool appReady = true) {
        engine::GameObject* go = engine::GameObject::Create("Analytics");
        start = go->AddComponent<CrashlyticsInit>();
        fanOut = go->AddComponent<AdsAnalyticsController>();
        progression = go->AddComponent<GameAnalyticsController>();
        events = go->AddComponent<ByteBrewManager>();
        engine::MainThreadQueue::Drain();  // the start-up's dependency answer
        start->app = appReady;
    }
    CrashlyticsInit* start = nullptr;
    AdsAnalyticsController* fanOut = nullptr;
    GameAnalyticsController* progression = nullptr;
    ByteBrewManager* events = nullptr;
};

TEST_F(AnalyticsTest, LevelEventsCarryTheThreeProgressionNamesToTheCollector) {
    Build();
    engine::Report::Clear();
    progression->LevelStartEvent(12, 0, 3);
    progression->LevelCompleteEvent(12, 0, 3);
    progression->LevelFailEvent(12, 0, 4);
    const Json report = engine::Report::Build();
    ASSERT_EQ(report["events"].size(), 3u);
    EXPECT_EQ(report["events"][2]["detail"]["status"], "Fail");
    EXPECT_EQ(report["events"][2]["detail"]["names"], (std::vector<std::string>{"ModeNo12", "EnvironmentNo0", "LevelNo4"}));
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(CountOf("Start:ModeNo12:EnvironmentNo0:LevelNo3"), 1);
    EXPECT_EQ(CountOf("Complete:ModeNo12:EnvironmentNo0:LevelNo3"), 1);
    EXPECT_EQ(CountOf("Fail:ModeNo12:EnvironmentNo0:LevelNo4"), 1);
}

TEST_F(AnalyticsTest, APlainEventReachesAllThreeServicesOnceEachInBatches) {
    Build();
    engine::Analytics::Close();
    engine::Analytics::Configure({});
    Connect(4);
    for (int i = 0; i < 5; ++i) fanOut->SendCustomEvent("admob_interstitial");
    EXPECT_EQ(engine::Analytics::Queued(), 15u);  // app, progression and event services
    PumpOnce();
    EXPECT_EQ(engine::Analytics::Queued(), 11u) << "one batch of four accepted and removed";
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(CountOf("admob_interstitial"), 15);
    const collector::Counts c = collector->Totals();
    EXPECT_EQ(c.stored, 15);
    EXPECT_EQ(c.deliveries, 15) << "nothing was sent twice";
    EXPECT_EQ(c.batches, 4);
}

TEST_F(AnalyticsTest, BannerPrefixFollowsTheSwitches) {
    Build();
    fanOut->AdAnalysis(BannerAdTypes::_first);  // no ad entry point: the single-banner prefix
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(CountOf("ad_banner_admob_single_first"), 3);
}

TEST_F(AnalyticsTest, DirectRevenueAddsUpToTheThresholdAndIsResetOnlyOnceQueued) {
    Build();
    const std::string unit = "interstitial";
    fanOut->PaidAdAnalytics(unit, "admob", 40, "USD", 3);
    EXPECT_EQ(fanOut->getAdValue(unit), "0.00004");
    fanOut->PaidAdAnalytics(unit, "admob", 40, "USD", 3);
    EXPECT_EQ(fanOut->getAdValue(unit), "0.00008");
    fanOut->PaidAdAnalytics(unit, "admob", 40, "USD", 3);
    EXPECT_EQ(fanOut->getAdValue(unit), "0");
    // A single impression of 100 micros reaches 0.0001 at once.
    fanOut->PaidAdAnalytics("banner_first", "admob", 100, "USD", 3);
    EXPECT_EQ(fanOut->getAdValue("banner_first"), "0");
    ASSERT_TRUE(Deliver());
    const Json summary = Summary();
    ASSERT_EQ(summary["revenue"].size(), 1u);
    EXPECT_EQ(summary["revenue"][0]["currency"], "USD");
    EXPECT_NEAR(summary["revenue"][0]["value"].get<double>(), 0.00012 + 0.0001, 1e-8);
    // Two app-analytics impressions with revenue, and every paid event on the other two services.
    EXPECT_EQ(CountOf("ad_impression"), 2 + 4);
    EXPECT_EQ(CountOf("ad"), 4);
}

TEST_F(AnalyticsTest, RevenueWaitsOfflineAndBeforeTheAppHandleInsteadOfBeingDropped) {
    Build(false);
    const std::string unit = "rewarded_interstitial";
    struct Case {
        const char* reachability;
        bool appReady;
        const char* saved;
    } cases[] = {
        {"none", true, "0.00006"},   // offline: kept, nothing sent
        {"lan", false, "0.00012"},   // past the threshold but no app handle: kept
        {"lan", true, "0"},          // ready: sent with everything kept so far
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        setenv("SKYLINE_REACHABILITY", c.reachability, 1);
        start->app = c.appReady;
        fanOut->PaidAdAnalytics(unit, "admob", 60, "USD", 1);
        EXPECT_EQ(fanOut->getAdValue(unit), c.saved);
    }
    ASSERT_TRUE(Deliver());
    ASSERT_EQ(Summary()["revenue"].size(), 1u);
    EXPECT_NEAR(Summary()["revenue"][0]["value"].get<double>(), 0.00018, 1e-8);
}

TEST_F(AnalyticsTest, MediationImpressionSendsItsRevenueInUsd) {
    Build();
    MediationImpression m;
    m.revenue = 0.0125;
    m.adNetwork = "ironsource";
    m.instanceName = "Bidding";
    m.adFormat = "interstitial";
    fanOut->PaidAdAnalytics(m);
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(CountOf("ad_impression"), 3);
    EXPECT_NEAR(Summary()["revenue"][0]["value"].get<double>(), 0.0125, 1e-9);
}

TEST_F(AnalyticsTest, OfflineSendsNothing) {
    Build();
    setenv("SKYLINE_REACHABILITY", "none", 1);
    fanOut->SendCustomEvent("admob_appopen");
    progression->LevelStartEvent(1, 0, 0);
    EXPECT_EQ(engine::Analytics::Queued(), 0u);
}

TEST_F(AnalyticsTest, ACallFromAnotherThreadRunsOnTheMainThread) {
    Build();
    std::thread([this] { fanOut->SendCustomEvent("mediated_rewarded"); }).join();
    EXPECT_EQ(engine::Analytics::Queued(), 0u) << "nothing touched the queue off the main thread";
    engine::MainThreadQueue::Drain();
    EXPECT_EQ(engine::Analytics::Queued(), 3u);
}

TEST_F(AnalyticsTest, ANewerProgressionControllerReplacesAndDestroysTheOlder) {
    auto* first = engine::GameObject::Create("Old")->AddComponent<GameAnalyticsController>();
    engine::Ref<GameAnalyticsController> old = first;
    auto* second = engine::GameObject::Create("New")->AddComponent<GameAnalyticsController>();
    EXPECT_EQ(GameAnalyticsController::Instance(), second);
    engine::Runtime::Get().RunFrames(1);
    EXPECT_FALSE(old.IsAlive());
    EXPECT_EQ(GameAnalyticsController::Instance(), second);
}

// The session clock with milestones at 1 and 5 minutes and play time at 2 minutes, run by frames.
class SessionClockTest : public AnalyticsTest {
protected:
    SessionAnalyticsManager* Launch() {
        engine::Runtime::Get().Reset();
        Build();
        auto* clock = engine::GameObject::Create("Session")->AddComponent<SessionAnalyticsManager>();
        clock->sessionTimeEvents = {SesssionTimeEventStruct{}, SesssionTimeEventStruct{}};
        clock->sessionTimeEvents[0].timeToSendEvent = 1;
        clock->sessionTimeEvents[1].timeToSendEvent = 5;
        clock->playTimeEvents = {PlayTimeEventStruct{}};
        clock->playTimeEvents[0].timeToSendEvent = 2;
        return clock;
    }
    void Play(float seconds, float step) {
        engine::Time::SetMaximumDeltaTime(std::max(step, 0.34f));
        for (float t = 0; t < seconds - 1e-4f; t += step) engine::Runtime::Get().Frame(step);
    }
};

TEST_F(SessionClockTest, TheFourthLaunchNamesItsMilestonesWithFourAndSendsEachOnce) {
    engine::PrefStore::Global().SetInt("SessionCount", 3);
    SessionAnalyticsManager* clock = Launch();
    Play(0.1f, 0.05f);
    EXPECT_EQ(engine::PrefStore::Global().GetInt("SessionCount"), 4);
    EXPECT_EQ(clock->SessionCount(), 4);
    Play(301, 0.25f);  // two checks fall in most seconds
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(CountOf("Session_4_Minutes_1"), 3);  // once on each of the three services
    EXPECT_EQ(CountOf("Session_4_Minutes_5"), 3);
    EXPECT_EQ(CountOf("PlayTime_Minutes_2"), 3);
    EXPECT_GE(engine::PrefStore::Global().GetInt("totalPlayTimeMinutes"), 300);
}

TEST_F(SessionClockTest, AHitchDoesNotSkipAMilestoneAndTotalPlayCarriesOver) {
    engine::PrefStore::Global().SetInt("totalPlayTimeMinutes", 100);
    Launch();
    Play(0.1f, 0.05f);
    Play(30, 0.3333f);  // frames of a third of a second, checks land on no whole second
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(CountOf("PlayTime_Minutes_2"), 3) << "crossed at 120 s of total play";
    EXPECT_EQ(CountOf("Session_1_Minutes_1"), 0);
}

}  // namespace
