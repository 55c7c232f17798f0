// The analytics fan-out, the session clock and the progression events, through the real queue
// file and the real local collector over HTTP on 127.0.0.1.
#include "AnalyticsTestSupport.hpp"

#include "engine/PrefStore.hpp"
#include "services/AdsAnalyticsController.hpp"
#include "services/ByteBrewManager.hpp"
#include "services/CrashlyticsInit.hpp"
#include "services/GameAnalyticsController.hpp"
#include "services/IDFAConsentStatusController.hpp"
#include "services/LevelPlayAdsController.hpp"
#include "services/AdServiceKit.hpp"
#include "services/SessionAnalyticsManager.hpp"
#include "services/SolarEngine_InstanceManager.hpp"
#include "services/VemraAnalysisManager.hpp"

#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace {

using engine::Json;

// Fixture that adds the analytics components to the queue and collector of its base. SetUp has
// opened the queue before Build makes any component. The four pointers belong to the engine's
// object and are null until Build has run; a Runtime reset leaves them dangling.
class AnalyticsTest : public AnalyticsQueueTest {
protected:
    // The drain comes before the assignment to app, so whatever the queued start-up work does, the
    // value asked for by the caller is the one that stands. Build(false) gives the state in which
    // components exist but the app handle is not ready.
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
    // Drops what Build reported, so the count of 3 below covers the level events alone.
    engine::Report::Clear();
    progression->LevelStartEvent(12, 0, 3);
    progression->LevelCompleteEvent(12, 0, 3);
    progression->LevelFailEvent(12, 0, 4);
    const Json report = engine::Report::Build();
    ASSERT_EQ(report["events"].size(), 3u);
    EXPECT_EQ(report["events"][2]["detail"]["status"], "Fail");
    // The arguments are mode, environment and level in that order: 12, 0, 4 gives these three
    // names. The collector gets them joined by colons behind the status.
    EXPECT_EQ(report["events"][2]["detail"]["names"], (std::vector<std::string>{"ModeNo12", "EnvironmentNo0", "LevelNo4"}));
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(CountOf("Start:ModeNo12:EnvironmentNo0:LevelNo3"), 1);
    EXPECT_EQ(CountOf("Complete:ModeNo12:EnvironmentNo0:LevelNo3"), 1);
    EXPECT_EQ(CountOf("Fail:ModeNo12:EnvironmentNo0:LevelNo4"), 1);
}

TEST_F(AnalyticsTest, APlainEventReachesAllThreeServicesOnceEachInBatches) {
    Build();
    // SetUp connected with batches of 50. Closing and clearing the settings first lets Connect
    // reopen the same queue file with batches of four.
    engine::Analytics::Close();
    engine::Analytics::Configure({});
    Connect(4);
    for (int i = 0; i < 5; ++i) fanOut->SendCustomEvent("admob_interstitial");
    // Five calls times three services make 15 rows; one pump then takes four, leaving 11.
    EXPECT_EQ(engine::Analytics::Queued(), 15u);  // app, progression and event services
    PumpOnce();
    EXPECT_EQ(engine::Analytics::Queued(), 11u) << "one batch of four accepted and removed";
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(CountOf("admob_interstitial"), 15);
    const collector::Counts c = collector->Totals();
    EXPECT_EQ(c.stored, 15);
    EXPECT_EQ(c.deliveries, 15) << "nothing was sent twice";
    // 15 events at four a batch travel as 4 + 4 + 4 + 3. The batch already sent by PumpOnce is one
    // of the four.
    EXPECT_EQ(c.batches, 4);
}

TEST_F(AnalyticsTest, BannerPrefixFollowsTheSwitches) {
    Build();
    // One call gives one event per service, and CountOf sums a name over the services, hence 3.
    fanOut->AdAnalysis(BannerAdTypes::_first);  // no ad entry point: the single-banner prefix
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(CountOf("ad_banner_admob_single_first"), 3);
}

TEST_F(AnalyticsTest, DirectRevenueAddsUpToTheThresholdAndIsResetOnlyOnceQueued) {
    Build();
    const std::string unit = "interstitial";
    // The amount is in micros: 40 is 0.00004 of a dollar. The sum is saved per unit and sent when
    // it reaches 0.0001, so 40 and 80 are kept and 120 goes out, after which the saved value is
    // back at "0".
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
    // Both sends are in USD and fall into one revenue row: 0.00012 from the interstitial and
    // 0.0001 from the banner, 0.00022 together.
    EXPECT_NEAR(summary["revenue"][0]["value"].get<double>(), 0.00012 + 0.0001, 1e-8);
    // Two app-analytics impressions with revenue, and every paid event on the other two services.
    EXPECT_EQ(CountOf("ad_impression"), 2 + 4);
    // Four paid calls were made, and each gives an "ad" event at once; the threshold holds back
    // only the event that carries the app-analytics revenue.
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
    // The cases are steps of one story and must stay in this order, since the saved sum carries
    // over: 60, then 120, then 180 micros. The last step sends all 180 and leaves "0".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        setenv("SKYLINE_REACHABILITY", c.reachability, 1);
        start->app = c.appReady;
        fanOut->PaidAdAnalytics(unit, "admob", 60, "USD", 1);
        EXPECT_EQ(fanOut->getAdValue(unit), c.saved);
    }
    ASSERT_TRUE(Deliver());
    // Delivery finds a single revenue row of 0.00018, which shows that the two earlier steps
    // queued no revenue of their own.
    ASSERT_EQ(Summary()["revenue"].size(), 1u);
    EXPECT_NEAR(Summary()["revenue"][0]["value"].get<double>(), 0.00018, 1e-8);
}

TEST_F(AnalyticsTest, MediationImpressionSendsItsRevenueInUsd) {
    Build();
    MediationImpression m;
    // Revenue in this record is in whole dollars, unlike the micros of the other overload: 0.0125
    // must arrive as 0.0125, not divided by a million.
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
    // The network is switched off after Build, so only the sending calls see it. Unlike paid
    // revenue, which is saved while offline, these events leave no row behind to be sent later.
    setenv("SKYLINE_REACHABILITY", "none", 1);
    fanOut->SendCustomEvent("admob_appopen");
    progression->LevelStartEvent(1, 0, 0);
    EXPECT_EQ(engine::Analytics::Queued(), 0u);
}

TEST_F(AnalyticsTest, ACallFromAnotherThreadRunsOnTheMainThread) {
    Build();
    // Joining first makes sure the call has returned before the queue is looked at. At that point
    // it has only been handed to the main thread; Drain below runs it there and the three service
    // rows appear.
    std::thread([this] { fanOut->SendCustomEvent("mediated_rewarded"); }).join();
    EXPECT_EQ(engine::Analytics::Queued(), 0u) << "nothing touched the queue off the main thread";
    engine::MainThreadQueue::Drain();
    EXPECT_EQ(engine::Analytics::Queued(), 3u);
}

TEST_F(AnalyticsTest, ANewerProgressionControllerReplacesAndDestroysTheOlder) {
    auto* first = engine::GameObject::Create("Old")->AddComponent<GameAnalyticsController>();
    // The handle can be asked whether its object still lives after the object has been destroyed,
    // which the raw pointer cannot.
    engine::Ref<GameAnalyticsController> old = first;
    auto* second = engine::GameObject::Create("New")->AddComponent<GameAnalyticsController>();
    // The newer controller takes over as soon as it is added, while the older one is gone only
    // after the next frame. Instance is checked again after that frame because the older one's
    // destruction must not clear the newer one's place.
    EXPECT_EQ(GameAnalyticsController::Instance(), second);
    engine::Runtime::Get().RunFrames(1);
    EXPECT_FALSE(old.IsAlive());
    EXPECT_EQ(GameAnalyticsController::Instance(), second);
}

// The session clock with milestones at 1 and 5 minutes and play time at 2 minutes, run by frames.
class SessionClockTest : public AnalyticsTest {
protected:
    // Starts a session as a fresh launch would. The reset removes earlier objects but keeps stored
    // preferences, so a test sets SessionCount or the total play time before calling this. The
    // milestones are filled in before any frame runs.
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
        // A frame longer than the engine's maximum delta would be cut short and the clock would
        // fall behind, so the cap is raised to the step when needed and is never below 0.34.
        engine::Time::SetMaximumDeltaTime(std::max(step, 0.34f));
        // The small tolerance absorbs float error in the running sum, so that 0.1 s at 0.05 gives
        // two frames and not a third.
        for (float t = 0; t < seconds - 1e-4f; t += step) engine::Runtime::Get().Frame(step);
    }
};

TEST_F(SessionClockTest, TheFourthLaunchNamesItsMilestonesWithFourAndSendsEachOnce) {
    // Three earlier launches are on record, so this one must count itself as the fourth and use 4
    // in its event names.
    engine::PrefStore::Global().SetInt("SessionCount", 3);
    SessionAnalyticsManager* clock = Launch();
    Play(0.1f, 0.05f);
    EXPECT_EQ(engine::PrefStore::Global().GetInt("SessionCount"), 4);
    EXPECT_EQ(clock->SessionCount(), 4);
    // 301 s take the session past 60 s and 300 s and the play time past 120 s. A milestone stays
    // passed for many later checks, so a count of exactly 3 shows that it is remembered as sent.
    Play(301, 0.25f);  // two checks fall in most seconds
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(CountOf("Session_4_Minutes_1"), 3);  // once on each of the three services
    EXPECT_EQ(CountOf("Session_4_Minutes_5"), 3);
    EXPECT_EQ(CountOf("PlayTime_Minutes_2"), 3);
    // The stored value counts seconds, whatever its key says: five minutes of play leave at least
    // 300.
    EXPECT_GE(engine::PrefStore::Global().GetInt("totalPlayTimeMinutes"), 300);
}

TEST_F(SessionClockTest, AHitchDoesNotSkipAMilestoneAndTotalPlayCarriesOver) {
    // 100 s of earlier play plus about 30 s now cross the two-minute mark at 120 s. The session's
    // own clock starts from zero, so its one-minute milestone is not reached.
    engine::PrefStore::Global().SetInt("totalPlayTimeMinutes", 100);
    Launch();
    Play(0.1f, 0.05f);
    // Three such frames make 0.9999 s, so a comparison with an exact second would miss the
    // milestone; it has to fire on having been passed.
    Play(30, 0.3333f);  // frames of a third of a second, checks land on no whole second
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(CountOf("PlayTime_Minutes_2"), 3) << "crossed at 120 s of total play";
    EXPECT_EQ(CountOf("Session_1_Minutes_1"), 0);
}

// What the collector keeps of each event of one service and name: its fields, in order.
std::vector<Json> FieldsAtCollector(const std::filesystem::path& file, const std::string& service, const std::string& name) {
    // Stays empty when the file cannot be opened, so the callers assert the size before they index
    // into it.
    std::vector<Json> out;
    sqlite3* db = nullptr;
    // Read-only, because the collector still has this file open and is the one that writes it.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
    sqlite3_stmt* st = nullptr;
    // Ordering by id lets the callers address events by the order in which they were stored.
    sqlite3_prepare_v2(db, "SELECT fields FROM events WHERE service = ? AND name = ? ORDER BY id", -1, &st, nullptr);
    // Parameters count from 1, while result columns count from 0. SQLITE_TRANSIENT makes SQLite
    // take its own copy of the text.
    sqlite3_bind_text(st, 1, service.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) out.push_back(Json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

TEST_F(AnalyticsTest, OnThisPlatformTheTrackingAnswerIsNotAwaitedAndProgressionStartsAtOnce) {
    Build();
    engine::GameObject::Create("Consent")->AddComponent<IDFAConsentStatusController>();
    // Build alone does not start progression. The consent component needs one frame to run, and
    // with no tracking answer given anywhere the start has to come from that frame.
    EXPECT_FALSE(progression->isInitialized);
    engine::Runtime::Get().RunFrames(1);
    EXPECT_TRUE(progression->isInitialized);
    EXPECT_NE(engine::Report::Build().dump().find("progression analytics started"), std::string::npos);
}

TEST_F(AnalyticsTest, TheAttributionServiceStartsOnlyWithAKeyAndAQueueAndNeverLogsTheKey) {
    Build();
    const std::filesystem::path logFile = dir_ / "attribution.log";
    ASSERT_TRUE(engine::Log::OpenFile(logFile.string()));
    engine::Log::SetQuiet(false);  // every line said goes to the file, to be searched for the key
    const std::string key = "se-key-7f3a9c1d";
    struct Case {
        const char* key;
        bool queueOpen;
        int code;
    } cases[] = {{"", true, SolarEngine_InstanceManager::kNoAppKey},
                 {"se-key-7f3a9c1d", false, SolarEngine_InstanceManager::kNoQueue},
                 {"se-key-7f3a9c1d", true, SolarEngine_InstanceManager::kOk}};
    AttributionImpression impression;
    impression.adNetworkPlatform = "admob";
    impression.adType = "interstitial";
    impression.placementId = "interstitial";
    impression.mediationPlatform = "none";
    impression.currency = "USD";
    impression.ecpm = 1.25;
    // One case per outcome: no key, a key but a closed queue, and both present. Only the last may
    // start the service and accept the impression, so exactly one impression is queued over the
    // whole loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Removes the previous case's component, and with it everything Build made, so the
        // fixture's pointers are not used from here on.
        engine::Runtime::Get().Reset();
        // The second case closes the queue and the third has to open it again. A queue that is
        // already open is left as it is.
        if (!c.queueOpen) engine::Analytics::Close();
        else if (!engine::Analytics::IsOpen()) Connect();
        // Makes events[0] the answer of this case and not of an earlier one.
        engine::Report::Clear();
        auto* attribution = engine::GameObject::Create("Attribution")->AddComponent<SolarEngine_InstanceManager>();
        // The key has to be in place before the frame below, in which the component starts itself.
        attribution->AppKey = c.key;
        engine::Runtime::Get().RunFrames(1);
        EXPECT_EQ(engine::Report::Build()["events"][0]["detail"]["code"], c.code);
        EXPECT_EQ(attribution->initialised(), c.code == SolarEngine_InstanceManager::kOk);
        EXPECT_EQ(attribution->trackAdImpression(impression), c.code == SolarEngine_InstanceManager::kOk);
    }
    // The answer names the install the collectors count under; the impression arrives once.
    int code = -1;
    std::string data;
    // Instance is the component of the last case, already started. Calling it again is answered
    // inside the call, so code and data can be read without a drain.
    SolarEngine_InstanceManager::Instance()->InitSeSDK(key, [&](int c, const std::string& d) { code = c, data = d; }, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Json::parse(data)["install"], engine::Analytics::InstallId());
    ASSERT_TRUE(Deliver());
    const std::vector<Json> fields = FieldsAtCollector(dir_ / "collector.sqlite", "attribution", "ad_impression");
    ASSERT_EQ(fields.size(), 1u);
    // Fields are kept as an array of name and value pairs, so their order is checked along with
    // their content.
    EXPECT_EQ(fields[0][0], Json::array({"ad_network_platform", "admob"}));
    EXPECT_EQ(fields[0][4], Json::array({"ecpm", 1.25}));
    // The log is closed before it is read, so that its lines are in the file, and quiet mode is
    // put back for the tests that follow.
    engine::Log::CloseFile();
    engine::Log::SetQuiet(true);
    std::ifstream in(logFile);
    std::stringstream said;
    said << in.rdbuf();
    // These two lines come from the first and the last case. Finding them proves that the log was
    // really written, without which the absence of the key would prove nothing.
    EXPECT_NE(said.str().find("no AppKey is set"), std::string::npos) << said.str();
    EXPECT_NE(said.str().find("initialisation answered code 0"), std::string::npos) << said.str();
    EXPECT_EQ(said.str().find(key), std::string::npos) << "the key itself is never written";
}

TEST_F(AnalyticsTest, TheLighterPathAddsRevenueToACentAndResetsOnlyOnceTheEventIsQueued) {
    Build();
    auto* lighter = engine::GameObject::Create("Lighter")->AddComponent<VemraAnalysisManager>();
    const std::string unit = "banner_second";
    struct Step {
        int64_t micros;
        bool queueOpen;
        const char* saved;
    } steps[] = {
        {4000, true, "0.004"},
        {4000, true, "0.008"},
        {4000, false, "0.012"},  // past the cent, but nothing could be queued: kept
        {1000, true, "0"},       // sent with all of it
        {20000, true, "0"},      // a single impression past the cent goes at once
    };
    // Steps share one saved sum, in micros: 4000, 8000, 12000, 13000 and then 20000 afresh. The
    // threshold is a cent, 10000 micros. At 12000 the queue is closed, so the sum is kept and
    // leaves with the next step as 0.013.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.saved);
        if (!s.queueOpen) engine::Analytics::Close();
        else if (!engine::Analytics::IsOpen()) Connect();
        lighter->PaidAdAnalytics(unit, "admob", s.micros, "USD", 3);
        // The sum this class saves is read through the other controller: both use the same stored
        // value for a unit.
        EXPECT_EQ(AdsAnalyticsController::GetSavedRevenue(unit), s.saved);
    }
    // Switched off, it neither sends nor saves.
    lighter->sendAnalytics = false;
    // 50000 micros would pass the threshold on its own, so a saved value of "0" could also mean
    // that it was sent; the count of three impressions below rules that out.
    lighter->PaidAdAnalytics(unit, "admob", 50000, "USD", 3);
    lighter->AdAnalysis("admob_interstitial");
    EXPECT_EQ(AdsAnalyticsController::GetSavedRevenue(unit), "0");
    lighter->sendAnalytics = true;
    MediationImpression m;
    m.revenue = 0.5;
    m.adNetwork = "unity";
    m.instanceName = "Bidding";
    m.adFormat = "rewarded_video";
    lighter->PaidAdAnalytics(m);
    lighter->AdAnalysis("mediated_rewarded");
    ASSERT_TRUE(Deliver());
    const std::vector<Json> sent = FieldsAtCollector(dir_ / "collector.sqlite", "app", "ad_impression");
    // Two sums from the steps and one mediation record.
    ASSERT_EQ(sent.size(), 3u);
    // The indices are event, field and then value: the first field of the first event is its
    // amount.
    EXPECT_NEAR(sent[0][0][1].get<double>(), 0.013, 1e-6);
    EXPECT_EQ(sent[0][3], Json::array({"network", "admob"}));
    EXPECT_NEAR(sent[1][0][1].get<double>(), 0.02, 1e-6);
    // The mediation record: its ad format as the unit and its instance as the format.
    EXPECT_EQ(sent[2][2], Json::array({"ad_unit_name", "rewarded_video"}));
    EXPECT_EQ(sent[2][3], Json::array({"ad_format", "Bidding"}));
    // This path sends a plain event once, not to three services like the fan-out. The event
    // refused while switched off is dropped for good and does not turn up after switching on
    // again.
    EXPECT_EQ(CountOf("mediated_rewarded"), 1);
    EXPECT_EQ(CountOf("admob_interstitial"), 0);
}

TEST_F(AnalyticsTest, ThePauseAndResumeReachTheMediationKit) {
    // The address is there while the controller is added, so that it gets a kit, and is cleared
    // straight after so that later objects do not pick it up. Pausing needs no answer from a
    // server, so none is started.
    AdService::SetAddress("http://127.0.0.1:9");
    auto* mediated = engine::GameObject::Create("Mediation")->AddComponent<LevelPlayAdsController>();
    AdService::SetAddress("");
    ASSERT_TRUE(mediated->kit);
    auto* lighter = engine::GameObject::Create("Lighter")->AddComponent<VemraAnalysisManager>();
    for (bool paused : {true, false, true}) {
        SCOPED_TRACE(paused);
        lighter->OnApplicationPause(paused);
        EXPECT_EQ(mediated->kit->IsPaused(), paused);
    }
    // The loop ended on paused, so this is a real change, and it arrives through the engine's own
    // application pause instead of a direct call.
    engine::Runtime::Get().SetApplicationPaused(false);
    EXPECT_FALSE(mediated->kit->IsPaused());
}

}  // namespace
