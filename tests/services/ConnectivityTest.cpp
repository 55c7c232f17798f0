// The offline screen and the ping check, headless through the engine's real frames, with the
// platform's reachability stated by SKYLINE_REACHABILITY and pings sent to listeners on 127.0.0.1.
#include "core/CoreTestSupport.hpp"

#include "core/base/GameStateController.hpp"
#include "core/base/TimeManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "services/CheckInternetConnectivity_ZNK.hpp"
#include "services/ContinuesInternetConnectivityController.hpp"
#include "services/ShowAdsController.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Fixture for the offline screen. Pauses and the time scale are global, so they are put back both
// before and after each test; otherwise one that ends behind the panel would freeze the next.
class ConnectivityTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::Assets::SetRoot(SKYLINE_ASSETS_DIR);
        setenv("SKYLINE_REACHABILITY", "lan", 1);
        engine::Report::Clear();
        TimeManager::ClearPauses();
        engine::Time::SetTimeScale(1);
    }
    void TearDown() override {
        // The objects go first, while the clean-up of the pauses follows, so that nothing a
        // component does on its way out is left over.
        engine::Runtime::Get().Reset();
        TimeManager::ClearPauses();
        engine::Time::SetTimeScale(1);
        unsetenv("SKYLINE_REACHABILITY");
        CoreTest::TearDown();
    }
    // Game state, ads and the offline screen share one object. The name set last tells the screen
    // which canvas to make; no frame may run before it is set.
    void Build() {
        engine::GameObject* go = engine::GameObject::Create("Managers");
        state = go->AddComponent<GameStateController>();
        ads = go->AddComponent<ShowAdsController>();
        screen = go->AddComponent<ContinuesInternetConnectivityController>();
        screen->internetConnectivityCanvasTemplate.name = "InternetConnectivityCanvas";
    }
    static int Requests() {
        int n = 0;
        const engine::Json report = engine::Report::Build();
        // The kind of event is tested first, so forceAdmob is only looked up in the details of an
        // interstitial request.
        for (const auto& e : report["events"])
            if (e["what"] == "interstitial requested" && e["detail"]["forceAdmob"] == true) ++n;
        return n;
    }
    static void Frames(int n) { engine::Runtime::Get().RunFrames(n); }

    GameStateController* state = nullptr;
    ShowAdsController* ads = nullptr;
    ContinuesInternetConnectivityController* screen = nullptr;
};

TEST_F(ConnectivityTest, APingUnder320MsIsOnlineAndNoAnswerInOneSecondIsOffline) {
    struct Case {
        bool answered;
        double ms;
        float waited;
        bool online;
    } cases[] = {{true, 319, 0.4f, true}, {true, 320, 0.4f, false}, {false, 0, 1.0f, false}, {true, 10, 1.0f, false}};
    // The limit is strict: 319 ms is online and 320 ms is not. The last case shows that the wait
    // decides before the speed does: an answer of 10 ms is offline once the full second has been
    // used up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(CheckInternetConnectivity_ZNK::Verdict(c.answered, c.ms, c.waited, 1.f), c.online);
    }
}

TEST_F(ConnectivityTest, TheCheckRunsEvery250FramesAtTheNormalStepAndFreezesTimeBehindThePanel) {
    Build();
    setenv("SKYLINE_REACHABILITY", "none", 1);
    // One frame short of the check: the network is already gone, but the panel must not know yet.
    // Frame 250 does the check, shows the panel and stops time.
    Frames(249);
    ASSERT_TRUE(screen->internetConnectivityCanvas);
    EXPECT_FALSE(screen->PanelShown());
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    Frames(1);
    EXPECT_TRUE(screen->PanelShown());
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    EXPECT_TRUE(state->IsTimeScalePaused);
    // Counted while time stands still: back online 250 frames later.
    setenv("SKYLINE_REACHABILITY", "lan", 1);
    Frames(249);
    EXPECT_TRUE(screen->PanelShown());
    Frames(1);
    EXPECT_FALSE(screen->PanelShown());
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_FALSE(state->IsTimeScalePaused);
    // The request comes from the panel being hidden again, once for each return to online.
    EXPECT_EQ(Requests(), 1) << "an interstitial, the direct network first";
}

TEST_F(ConnectivityTest, APauseFromBeforeTheOfflinePanelIsStillThereAfterIt) {
    Build();
    // Sets both kinds of pause the panel works with, the flag in the game state and a named pause,
    // so that each can be seen to survive.
    state->IsTimeScalePaused = true;
    TimeManager::PauseFor("pause menu");
    setenv("SKYLINE_REACHABILITY", "none", 1);
    Frames(250);
    ASSERT_TRUE(screen->PanelShown());
    setenv("SKYLINE_REACHABILITY", "lan", 1);
    Frames(250);
    EXPECT_FALSE(screen->PanelShown());
    EXPECT_TRUE(state->IsTimeScalePaused);
    // Going online lifts only the pause named "offline". The menu's own pause still holds, so the
    // time scale stays at zero.
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    EXPECT_TRUE(TimeManager::IsPausedFor("pause menu"));
    EXPECT_FALSE(TimeManager::IsPausedFor("offline"));
}

TEST_F(ConnectivityTest, OnlineWithThePanelHiddenShowsNoAd) {
    Build();
    // 750 frames hold three checks, all online. With no panel to hide, none of them may ask for an
    // ad.
    Frames(750);
    EXPECT_FALSE(screen->PanelShown());
    EXPECT_EQ(Requests(), 0);
}

// A listener on 127.0.0.1 that answers each connection with one byte, or never.
class Listener {
public:
    explicit Listener(bool answers) : answers_(answers) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // The address is zeroed, which leaves the port at 0: the system picks a free one at bind,
        // and getsockname reads back which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Without a thread nobody accepts, yet the kernel still completes connections up to the
        // backlog. The caller gets connected and then hears nothing, which is the silent case.
        if (answers_)
            thread_ = std::thread([this] {
                while (true) {
                    const int c = accept(fd_, nullptr, nullptr);
                    if (c < 0 || stop_) break;
                    (void)!write(c, "!", 1);
                    close(c);
                }
            });
    }
    // The flag is set before the shutdown that wakes the blocked accept, so the thread finds it
    // and leaves its loop. It is joined before the members go, since destroying a joinable
    // std::thread ends the program.
    ~Listener() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    std::string address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

private:
    bool answers_;
    int fd_ = -1;
    int port_ = 0;
    // Written by the destructor and read by the accepting thread, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(ConnectivityTest, APingThatIsAnsweredIsOnlineAndASilentOneIsOfflineAfterOneSecondOfRealTime) {
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "answers" : "silent");
        engine::Runtime::Get().Reset();
        Listener listener(answers);
        auto* check = engine::GameObject::Create("Check")->AddComponent<CheckInternetConnectivity_ZNK>();
        check->pingAddress = listener.address();
        // Frozen game time: the wait runs on real time all the same.
        engine::Time::SetTimeScale(0);
        std::vector<bool> results;
        // Two calls in a row: the second finds the check busy and joins it instead of pinging
        // again. Both callbacks get the one answer.
        check->CheckInternetConnection([&](bool online, const engine::Network::PingResult&) { results.push_back(online); });
        check->CheckInternetConnection([&](bool online, const engine::Network::PingResult&) { results.push_back(online); });
        EXPECT_TRUE(check->busy);
        if (answers) {
            // The answer comes over a real socket, so short sleeps alternate with frames that let
            // the check notice it. The loop gives up after 200 rounds, about a second.
            for (int i = 0; i < 200 && results.empty(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                Frames(1);
            }
            EXPECT_EQ(results, (std::vector<bool>{true, true})) << "the second caller waited for the same answer";
        } else {
            // At 60 frames a second, 58 frames are 0.97 s and 62 are 1.03 s, one on each side of
            // the one-second limit.
            Frames(58);
            EXPECT_TRUE(results.empty());
            Frames(4);
            EXPECT_EQ(results, (std::vector<bool>{false, false}));
        }
        EXPECT_FALSE(check->busy);
        engine::Time::SetTimeScale(1);
    }
}

TEST_F(ConnectivityTest, AnIcmpPingOfThisMachineIsAnswered) {
    const engine::Network::PingResult r = engine::Network::PingNow("127.0.0.1", 1);
    // Some machines do not let an ordinary user open an ICMP socket. That is a matter of the
    // machine's settings, so the test is skipped there and not failed.
    if (!r.answered && r.error.find("no ICMP socket") != std::string::npos) GTEST_SKIP() << r.error;
    EXPECT_TRUE(r.answered) << r.error;
    EXPECT_LT(r.milliseconds, 1000);
}

}  // namespace
