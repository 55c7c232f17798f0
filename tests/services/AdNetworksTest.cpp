// The two wrappers against the local ad service: back-off after failed loads, one load in flight
// and handles that follow their ads, the stored consent answer, and a service that misbehaves.
#include "AdsTestSupport.hpp"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

using AdNetworksTest = AdsTest;

// Seconds between neighbouring events, so n events give n - 1 gaps: times 1, 3 and 7 give 2 and 4.
// Counting from 1 means that an empty list or a single event gives no gaps, with no subtraction
// from an unsigned size.
std::vector<double> Gaps(const std::vector<engine::Json>& events) {
    std::vector<double> out;
    for (size_t i = 1; i < events.size(); ++i) out.push_back(events[i]["time"].get<double>() - events[i - 1]["time"].get<double>());
    return out;
}

TEST_F(AdNetworksTest, MediatedLoadsBackOffAfterFailures) {
    StartService();
    // Set before the managers are built, so that the very first loads already fail and the
    // back-off starts from its first step.
    server->fill = false;
    BuildManagers();
    ASSERT_TRUE(Until([this] { return ads->isInitialAdsCallForAllNetworksAlreadyCalled; })) << Dump();
    // The seven rewarded gaps checked below add up to 2 + 4 + 8 + 16 + 32 + 64 + 64 = 190 s, so
    // 200 s is enough to see them. The interstitial retries are over after 30 s, which leaves a
    // long quiet stretch to prove that they stop.
    Step(60 * 200);
    // Interstitials: retries after 2, 4, 8 and 16 s, then none for the rest of the run.
    std::vector<engine::Json> iLoads, rLoads;
    for (auto& e : Events("ad load started", "levelplay"))
        (e["detail"]["format"] == "interstitial" ? iLoads : rLoads).push_back(e);
    auto ig = Gaps(iLoads);
    // An exact count, because a fifth gap would mean that the retries went on. The rewarded list
    // is only checked for at least seven, as its retries have no end.
    ASSERT_EQ(ig.size(), 4u) << Dump();
    const double iWant[] = {2, 4, 8, 16};
    for (size_t i = 0; i < ig.size(); ++i) EXPECT_NEAR(ig[i], iWant[i], 0.1) << "interstitial retry " << i;
    // Rewarded videos: 2, 4, 8, 16, 32, then every 64 s.
    auto rg = Gaps(rLoads);
    const double rWant[] = {2, 4, 8, 16, 32, 64, 64};
    ASSERT_GE(rg.size(), 7u) << Dump();
    for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(rg[i], rWant[i], 0.1) << "rewarded retry " << i;
    EXPECT_EQ(AdOnScreen(), nullptr);
}

TEST_F(AdNetworksTest, OneLoadInFlightPerKindAndASpentOrReplacedAdIsDestroyed) {
    StartAds();
    ASSERT_TRUE(Until([this] { return DirectInterstitialReady(); })) << Dump();
    // A weak pointer, so that the test does not itself keep the spent ad alive and hide whether
    // the wrapper let go of it.
    std::weak_ptr<adkit::FullScreenAd> first = direct->interstitialAd;
    ads->ShowInterstitialAd(true, false);
    ASSERT_TRUE(CloseAd());
    // The close cleared the spent ad's handle and started exactly one load, however often asked.
    // The new ad may still be on its way, so the handle may be empty.
    if (std::shared_ptr<adkit::FullScreenAd> spent = first.lock()) {
        EXPECT_NE(direct->interstitialAd, spent);
    }
    const size_t asked = server->Count("/ad", "interstitial");
    for (int i = 0; i < 5; ++i) direct->IsInterstitialAdAvailable();
    Settle();
    EXPECT_EQ(server->Count("/ad", "interstitial"), asked);
    ASSERT_TRUE(Until([this] { return DirectInterstitialReady(); })) << Dump();
    EXPECT_TRUE(first.expired() || !first.lock()->CanShowAd());

    // A new load replaces the loaded ad, and the old one is destroyed, not left behind.
    std::shared_ptr<adkit::FullScreenAd> loaded = direct->interstitialAd;
    direct->RequestAndLoadInterstitialAd();
    EXPECT_FALSE(loaded->CanShowAd());
    EXPECT_EQ(direct->interstitialAd, nullptr);
    ASSERT_TRUE(Until([this] { return DirectInterstitialReady(); })) << Dump();
    EXPECT_NE(direct->interstitialAd, loaded);
}

TEST_F(AdNetworksTest, TheStoredConsentAnswerDecidesWhatTheKitsAreGiven) {
    struct Case {
        int answer;
        bool started;
        const char* npa;
    } cases[] = {{1, true, "0"}, {0, true, "1"}, {-1, false, ""}};
    StartService();
    for (const Case& c : cases) {
        SCOPED_TRACE("answer " + std::to_string(c.answer));
        // The initialised flag is static and would carry a yes from one answer into the next, so
        // the runtime and the statics are both reset. The request log is cleared too, because the
        // npa check below reads all of it.
        engine::Runtime::Get().Reset();
        ResetStatics();
        server->ClearRequests();
        BuildManagers(c.answer);
        Step(30);
        EXPECT_EQ(AdmobAdsController::isAdmobInitialized.value_or(false), c.started);
        EXPECT_EQ(consentController->CanRequestAds(), c.started);
        EXPECT_EQ(engine::Time::timeScale(), 1.f) << "the consent pause is lifted either way";
        EXPECT_FALSE(TimeManager::IsPausedFor("consent"));
        size_t adRequests = 0;
        for (auto& s : server->Requests())
            if (s.path == "/ad") {
                ++adRequests;
                EXPECT_EQ(s.npa, c.npa) << s.network << " " << s.format;
            }
        // For the answer -1 no ad request may be made at all, so the empty npa in its row is never
        // compared.
        EXPECT_EQ(adRequests > 0, c.started);
    }
}

// A service that misbehaves in one way per path.
class BadService {
public:
    BadService() {
        server_.Get("/500/ad", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        server_.Get("/garbage/ad", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>not an ad</html>", "text/html");
        });
        server_.Get("/truncated/ad", [](const httplib::Request&, httplib::Response& res) {
            // Promises 1000 bytes, sends 13 that stop in the middle of a JSON word, then returns
            // false to break off the response. The client sees both a short body and unfinished
            // JSON.
            res.set_content_provider(1000, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;
                sink.write("{\"filled\": tr", 13);
                return false;
            });
        });
        server_.Get("/slow/ad", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            // The late answer is a valid filled ad, so a client that still used it after its time
            // limit would end up with an ad and fail the test.
            res.set_content(R"({"filled": true, "line": "late"})", "application/json");
        });
        server_.Get("/huge/ad", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
                static const std::string chunk(1 << 20, ' ');
                // Sends 1 MiB of spaces at a time up to 50 MiB. Spaces are legal before a JSON
                // value, so the size is the fault here rather than the first bytes.
                if (offset >= 50u << 20) {
                    sink.done();
                    return true;
                }
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // The port is bound before the thread starts, so port_ is known at once. The constructor
        // then waits until the server runs, and no test can call too early.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~BadService() {
        // stop makes the listening call return so that join can finish. Destroying a thread that
        // is still joinable would end the program.
        server_.stop();
        thread_.join();
    }
    // The fault becomes the first part of the path: with "500" the wrappers' request for /ad
    // arrives at /500/ad.
    std::string address(const std::string& fault) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + fault; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

TEST_F(AdNetworksTest, AServiceThatFailsLeavesTheGamePlayingWithoutAnAdAndOneLogLine) {
    BadService bad;
    // A port nothing listens on: bound and closed again.
    int closedPort = 0;
    {
        // The zeroed address asks for port 0, so the system picks a free one and getsockname reads
        // it back. The socket never listens.
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        closedPort = ntohs(a.sin_port);
        close(fd);
    }
    AdService::timeoutSeconds = 0.5;
    const std::string faults[] = {"refused", "slow", "500", "garbage", "truncated", "huge"};
    for (const std::string& fault : faults) {
        SCOPED_TRACE(fault);
        engine::Runtime::Get().Reset();
        engine::Report::Clear();
        ResetStatics();
        // Set again after ResetStatics so that each fault runs with the short limit. The slow path
        // sleeps 1.5 s, three times as long.
        AdService::timeoutSeconds = 0.5;
        warnings.clear();
        errors.clear();
        AdService::SetAddress(fault == "refused" ? "http://127.0.0.1:" + std::to_string(closedPort) : bad.address(fault));
        engine::GameObject* go = engine::GameObject::Create("AdManagers");
        go->AddComponent<ShowAdsController>()->showInterstitialAdsFlag = true;
        auto* admob = go->AddComponent<AdmobAdsController>();
        // No consent step or kit start runs in this small scene, so the flag is set by hand for
        // the load to go ahead.
        AdmobAdsController::isAdmobInitialized = true;
        admob->RequestAndLoadInterstitialAd();
        ASSERT_TRUE(admob->interstitialLoading());
        ASSERT_TRUE(Until([admob] { return !admob->interstitialLoading(); }, 120));
        EXPECT_EQ(admob->interstitialAd, nullptr);
        // The game goes on: frames run, time runs, a request for an ad shows none.
        const float before = engine::Time::time();
        go->GetComponent<ShowAdsController>()->ShowInterstitialAd(true, false);
        Step(10);
        EXPECT_GT(engine::Time::time(), before);
        EXPECT_EQ(AdOnScreen(), nullptr);
        // One line for each failed load (the request asked for a new one).
        const size_t loads = Events("ad load started").size();
        // One load comes from the direct request above and one from ShowInterstitialAd, which
        // found no ad ready. Both must fail, with one warning apiece.
        EXPECT_EQ(loads, 2u);
        ASSERT_EQ(warnings.size(), loads) << ::testing::PrintToString(warnings);
        for (auto& w : warnings) EXPECT_NE(w.find("interstitial ad failed to load"), std::string::npos) << w;
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    }
}

TEST_F(AdNetworksTest, WithoutAServiceTheGamePlaysWithNoAdsAndNoError) {
    // StartService is not called here, so neither wrapper gets a kit, and the requests below have
    // to cope with the null ones.
    BuildManagers();
    EXPECT_EQ(direct->kit, nullptr);
    EXPECT_EQ(mediation->kit, nullptr);
    Step(60);
    ads->ShowInterstitialAd(true, false);
    EXPECT_FALSE(ads->ShowRewardedAd(true)) << "the notice, as with no ad ready";
    Step(10);
    EXPECT_EQ(AdOnScreen(), nullptr);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
}

}  // namespace
