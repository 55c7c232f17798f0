// The daily and timed reward calendars against a local time service (cpp-httplib on 127.0.0.1): each
// "launch" is a fresh runtime that reads the time once, on a real preference file.
#include "core/CoreTestSupport.hpp"

#include "core/save/Data_Container.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Web.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "missions/DailyRewards.hpp"

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using engine::GameObject;
using Pellucan::DailyRewards;
using Pellucan::DailyRewardsInterface;
using Pellucan::TimedRewards;
using Pellucan::TimedRewardsInterface;
using Pellucan::WorldClockBuilder;

// Plays successive launches of the game against a time service on another thread. Answer or At
// sets what the service says, then Launch or LaunchTimed resets the runtime, builds a wallet, one
// calendar and its panel, and runs frames until the time has arrived or failed. The preference
// store is left alone between launches, which is how a streak or countdown carries over from one
// to the next. Tests then click through the panel and check the wallet, the saved values and the
// texts.
class DailyRewardsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        server_.Get("/time", [this](const httplib::Request&, httplib::Response& res) {
            // Counted ahead of the lock and the mode check, so failed attempts count as well. The
            // test reads it without the mutex, hence the atomic.
            ++asked_;
            std::lock_guard<std::mutex> lock(mutex_);
            if (mode_ == "fail") {
                res.status = 500;
                return;
            }
            // The lock is held through the sleep, so a call to Answer made meanwhile would wait
            // for this reply to finish.
            if (mode_ == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content(reply_, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        url_ = "http://127.0.0.1:" + std::to_string(port_) + "/time";
    }
    void TearDown() override {
        // Web work ends before the server stops, and the server stops before the join, which would
        // otherwise wait forever. The clock's state is static and outlives the fixture, so it is
        // cleared for the next test.
        engine::Web::WaitIdle(5);
        server_.stop();
        thread_.join();
        WorldClockBuilder::Reset();
        CoreTest::TearDown();
    }
    void Answer(const std::string& mode, const std::string& reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        mode_ = mode;
        reply_ = reply;
    }
    void At(const std::string& time) { Answer("good", R"({"currentDateTime": ")" + time + R"(", "utcOffset": "+00:00"})"); }

    // A new run of the game: a wallet, the calendar and its panel, the time read once.
    DailyRewards* Launch(size_t rewardCount = 7) {
        // Objects of the previous launch are given up here, so a calendar pointer from an earlier
        // launch must not be used afterwards; wallet and panel are set anew below. Without the
        // clock's reset, the time already read would still stand in its static state.
        engine::Runtime::Get().Reset();
        engine::Report::Clear();
        WorldClockBuilder::Reset();
        GameObject* managers = GameObject::Create("Managers");
        wallet = managers->AddComponent<Data_Container>();
        GameObject* holder = GameObject::Create("DailyRewards");
        // Kept inactive until the URL, the rewards and the panel's fields are filled in, so all of
        // them are in place when the calendar is switched on.
        holder->SetActive(false);
        auto* rewards = holder->AddComponent<DailyRewards>();
        rewards->worldClockUrl = url_;
        // Day n pays 100 times n: 100 for day 1, 700 for day 7. Tests work out the expected coins
        // from this rule.
        for (size_t i = 0; i < rewardCount; ++i) rewards->rewards.push_back({"$", static_cast<int>(100 * (i + 1)), ""});
        panel = holder->AddComponent<DailyRewardsInterface>();
        GameObject* info = GameObject::Create("Info");
        panel->textInfo = info->AddComponent<engine::Text>();
        GameObject* message = GameObject::Create("Message");
        // Hidden from the start, so that a shown message can only come from a claim.
        message->SetActive(false);
        panel->panelReward = message;
        panel->textRewardMessage = message->AddComponent<engine::Text>();
        holder->SetActive(true);
        WaitForTime(rewards);
        return rewards;
    }
    // Takes the base class, so both calendars can use it. Each round gives the web work a moment
    // and then runs a frame in which the calendar can take up the result. It stops at either
    // outcome; after 600 rounds with neither flag set it simply returns, and the caller's check of
    // isInitialized catches that.
    void WaitForTime(Pellucan::DailyRewardsCore* calendar) {
        Frames(1);
        for (int i = 0; i < 600 && !calendar->isInitialized && !calendar->isErrorConnect; ++i) {
            engine::Web::WaitIdle(0.05);
            Frames(1);
        }
    }
    // A new run with the timed calendar and its panel instead.
    TimedRewards* LaunchTimed(size_t rewardCount, bool random = false) {
        engine::Runtime::Get().Reset();
        engine::Report::Clear();
        WorldClockBuilder::Reset();
        // The choice is built from a prefab, named further down, so this launch needs the game's
        // real assets folder.
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/../../assets"));
        GameObject* managers = GameObject::Create("Managers");
        wallet = managers->AddComponent<Data_Container>();
        GameObject* holder = GameObject::Create("TimedRewards");
        holder->SetActive(false);
        auto* timed = holder->AddComponent<TimedRewards>();
        timed->worldClockUrl = url_;
        timed->isRewardRandom = random;
        for (size_t i = 0; i < rewardCount; ++i) timed->rewards.push_back({"$", static_cast<int>(100 * (i + 1)), ""});
        timedPanel = holder->AddComponent<TimedRewardsInterface>();
        timedPanel->textInfo = GameObject::Create("Info")->AddComponent<engine::Text>();
        GameObject* claim = GameObject::Create("Claim");
        claim->AddComponent<engine::Button>();
        timedPanel->buttonClaim = claim;
        timedPanel->panelChoice = GameObject::Create("Choice");
        // The choice panel doubles as the parent of its reward buttons. It is left active here,
        // while the tests expect it closed before a claim, so hiding it falls to the panel's own
        // code.
        timedPanel->rewardsGrid = timedPanel->panelChoice->transform();
        timedPanel->prefabRewardButton.name = "TimedRewardButton";
        GameObject* message = GameObject::Create("Message");
        message->SetActive(false);
        timedPanel->panelReward = message;
        timedPanel->textRewardMessage = message->AddComponent<engine::Text>();
        holder->SetActive(true);
        WaitForTime(timed);
        return timed;
    }
    // Needs a LaunchTimed before it, just as Info and MessageShown need a Launch: each launch sets
    // only its own kind of panel.
    bool ClaimInteractable() const { return timedPanel->buttonClaim->GetComponent<engine::Button>()->interactable; }
    static std::string SavedStart() { return engine::PrefStore::Global().GetString("TimedRewardsTime"); }
    std::string Info() const { return panel->textInfo->text; }
    bool MessageShown() const { return panel->panelReward->activeSelf(); }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::string url_;
    std::mutex mutex_;
    std::string mode_ = "good", reply_;
    std::atomic<int> asked_{0};
    // These point into the objects of the latest launch and are not owned by the fixture.
    Data_Container* wallet = nullptr;
    DailyRewardsInterface* panel = nullptr;
    TimedRewardsInterface* timedPanel = nullptr;
};

TEST_F(DailyRewardsTest, StreakRunsDayByDayComesBackAfterTwentyFourHoursAndRestartsAfterFortyEight) {
    struct Step {
        const char* time;
        int available;  // what the launch offers
        bool claim;
        const char* info;  // the panel's line after the launch ("" to skip)
    };
    // Both limits are inclusive. Day 3 is claimed on the 22nd at 10:00, so at 09:59 the next day a
    // minute is missing, and at 10:00 exactly 24 hours have passed and day 4 is offered. Exactly
    // 48 hours after that claim the streak is back at day 1.
    const Step steps[] = {
        {"2026-12-20T10:00:00+00:00", 1, true, ""},
        {"2026-12-21T10:00:00+00:00", 2, true, ""},
        {"2026-12-22T10:00:00+00:00", 3, true, ""},
        {"2026-12-23T09:59:00+00:00", 0, false, "Come back in 00:01:00 for your next reward"},
        {"2026-12-23T10:00:00+00:00", 4, true, "You can claim your reward!"},
        {"2026-12-25T10:00:00+00:00", 1, false, ""},  // 48 h after the claim of day 4
    };
    // Runs on through the launches, although each builds a new wallet, so the balance has to
    // survive in the saved data. The four claims add 100, 200, 300 and 400.
    int coins = Data_Container::kStartingCoins;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        At(s.time);
        DailyRewards* rewards = Launch();
        ASSERT_TRUE(rewards->isInitialized) << rewards->errorMessage;
        EXPECT_EQ(rewards->availableReward, s.available);
        if (*s.info) {
            EXPECT_EQ(Info(), s.info);
        }
        if (!s.claim) continue;
        // Copied before the click, because a claim sets availableReward back to 0.
        const int day = rewards->availableReward;
        panel->OnClaimClick();
        coins += 100 * day;
        EXPECT_EQ(wallet->Coins(), coins);
        EXPECT_EQ(engine::PrefStore::Global().GetInt("LastReward"), day);
        EXPECT_TRUE(MessageShown());
        EXPECT_EQ(panel->textRewardMessage->text, "You got " + std::to_string(100 * day) + " $!");
        EXPECT_EQ(rewards->availableReward, 0);  // claimed: nothing more today
        // The time is kept in the round-trip form, in UTC.
        EXPECT_EQ(engine::PrefStore::Global().GetString("LastRewardTime").substr(10), std::string(s.time).substr(10, 6) +
                                                                                         ":00.0000000+00:00");
    }
}

TEST_F(DailyRewardsTest, AFailingOrMalformedTimeReplyEndsInTheFailedStateWithNoClaim) {
    struct Case {
        const char* mode;
        const char* reply;
        int attempts;  // asked of the service
    };
    // A failed request is tried three times, while a reply that arrives but cannot be used is
    // asked for once. The unusable ones are plain text, a missing member, a word, a day that
    // February does not have, and a number where a string belongs.
    for (Case c : {Case{"fail", "", 3}, Case{"good", "not json", 1}, Case{"good", R"({"utcOffset": "+00:00"})", 1},
                   Case{"good", R"({"currentDateTime": "yesterday"})", 1}, Case{"good", R"({"currentDateTime": "2026-02-31T10:00+00:00"})", 1},
                   Case{"good", R"({"currentDateTime": 12})", 1}}) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.reply);
        Answer(c.mode, c.reply);
        // Set back for each case, so the count covers this launch alone.
        asked_ = 0;
        DailyRewards* rewards = Launch();
        EXPECT_FALSE(rewards->isInitialized);
        EXPECT_TRUE(rewards->isErrorConnect);
        EXPECT_FALSE(rewards->errorMessage.empty());
        EXPECT_EQ(WorldClockBuilder::currentState, WorldClockBuilder::State::FailedToInitialize);
        EXPECT_EQ(asked_.load(), c.attempts);
        // Goes past the panel straight to the calendar, which must itself refuse: no day saved, no
        // coins, no message.
        rewards->ClaimPrize();
        EXPECT_FALSE(engine::PrefStore::Global().HasKey("LastReward"));
        EXPECT_EQ(wallet->Coins(), Data_Container::kStartingCoins);
        EXPECT_FALSE(MessageShown());
    }
}

TEST_F(DailyRewardsTest, ASlowReplyIsWaitedForFrameByFrame) {
    Answer("slow", R"({"currentDateTime": "2026-12-20T10:00:00+00:00"})");
    DailyRewards* rewards = Launch();
    ASSERT_TRUE(rewards->isInitialized) << rewards->errorMessage;
    // One request means the 1.5 second wait was neither cut off nor retried.
    EXPECT_EQ(asked_.load(), 1);
    EXPECT_EQ(rewards->availableReward, 1);
    // The calendar's time is still exactly what the service said, without the time spent waiting
    // for it.
    EXPECT_EQ(Pellucan::FormatRoundTrip(rewards->now), "2026-12-20T10:00:00.0000000+00:00");
}

TEST_F(DailyRewardsTest, AnUnreadableSavedTimeIsFirstUseAndAClaimThatPaysNothingSaysNothing) {
    At("2026-12-20T10:00:00+00:00");
    // No date at all, a bare number, and a well-formed text with a thirteenth month.
    for (const char* saved : {"garbage", "27", "2026-13-01T00:00:00.0000000+00:00"}) {
        SCOPED_TRACE(saved);
        engine::PrefStore::Global().SetString("LastRewardTime", saved);
        // With a readable time this could lead on to day 4. Without one the saved day is ignored
        // and day 1 is offered.
        engine::PrefStore::Global().SetInt("LastReward", 3);
        DailyRewards* rewards = Launch();
        ASSERT_TRUE(rewards->isInitialized);
        EXPECT_EQ(rewards->availableReward, 1);
    }
    // Day 8 of a longer list: the wallet pays days 1 to 7 only, so nothing announces it.
    engine::PrefStore::Global().SetString("LastRewardTime", "2026-12-19T10:00:00.0000000+00:00");
    // Day 7 was claimed exactly 24 hours before the service's time, so a list of eight offers day
    // 8.
    engine::PrefStore::Global().SetInt("LastReward", 7);
    DailyRewards* rewards = Launch(8);
    ASSERT_EQ(rewards->availableReward, 8);
    panel->OnClaimClick();
    EXPECT_EQ(wallet->Coins(), Data_Container::kStartingCoins);
    EXPECT_FALSE(MessageShown());
    // The day is saved as claimed even though the wallet paid nothing; only the message depends on
    // the payment.
    EXPECT_EQ(engine::PrefStore::Global().GetInt("LastReward"), 8);
}

TEST(DailyRewardsTimeTest, TimesParseAndFormat) {
    struct Case {
        const char* text;
        bool ok;
        double utc;
    };
    // Results are seconds since 1970 in UTC, so an offset is taken off: 01:00 on 2 January at
    // +01:00 is midnight UTC, 86400. Seconds and their fraction may be left out, but the T and a
    // zone may not. Hour 24 and 29 February outside a leap year are refused.
    for (Case c : {Case{"1970-01-01T00:00Z", true, 0}, Case{"1970-01-02T01:00+01:00", true, 86400},
                   Case{"2026-12-27T10:00:00.5000000+00:00", true, 1798365600.5}, Case{"2024-02-29T00:00Z", true, 1709164800},
                   Case{"2023-02-29T00:00Z", false, 0}, Case{"2026-12-27 10:00Z", false, 0}, Case{"2026-12-27T10:00", false, 0},
                   Case{"2026-12-27T24:00Z", false, 0}, Case{"", false, 0}}) {
        SCOPED_TRACE(c.text);
        auto t = Pellucan::ParseDateTime(c.text);
        // Stops the test on a mismatch, so the value is read below only when there is one.
        ASSERT_EQ(t.has_value(), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(*t, c.utc);
        }
    }
    EXPECT_EQ(Pellucan::FormatRoundTrip(1798365600.5), "2026-12-27T10:00:00.5000000+00:00");
    EXPECT_EQ(Pellucan::GetFormattedTime(60), "00:01:00");
    EXPECT_EQ(Pellucan::GetFormattedTime(3 * 3600 + 62), "03:01:02");
    // A countdown that has run past its end shows zero, not a negative time.
    EXPECT_EQ(Pellucan::GetFormattedTime(-5), "00:00:00");
}

// ---------------------------------------------------------------- timed rewards

TEST_F(DailyRewardsTest, TheTimedRewardCountsAnHourThenTheChosenRewardIsPaidAndTheCountdownStartsAgain) {
    // The countdown's start is saved on first use, and later launches subtract it from the
    // service's time. The test follows one such start through waiting, claiming and a restart.
    At("2026-12-27T10:00:00+00:00");
    TimedRewards* timed = LaunchTimed(3);
    ASSERT_TRUE(timed->isInitialized) << timed->errorMessage;
    // First use: a whole countdown, its start saved.
    EXPECT_FALSE(timed->canClaim);
    EXPECT_EQ(timedPanel->textInfo->text, "01:00:00");
    EXPECT_EQ(SavedStart(), "2026-12-27T10:00:00.0000000+00:00");
    EXPECT_FALSE(ClaimInteractable());
    timedPanel->OnClaimClick();  // not yet: nothing happens
    EXPECT_FALSE(timedPanel->panelChoice->activeSelf());
    // Frames alone move the countdown on; the service is not asked again within a launch.
    Frames(31);
    EXPECT_EQ(timedPanel->textInfo->text, "00:59:59");

    // 59:59 later (the next launch reads the time again) one second is left, then it is ready.
    At("2026-12-27T10:59:59+00:00");
    // The saved start is 10:00:00 and the service now says 10:59:59, so 3599 of the 3600 seconds
    // are gone.
    timed = LaunchTimed(3);
    EXPECT_FALSE(timed->canClaim);
    EXPECT_EQ(timedPanel->textInfo->text, "00:00:01");
    // Enough frames to use up the last second and bring about the change to ready.
    Frames(62);
    ASSERT_TRUE(timed->canClaim);
    EXPECT_EQ(timedPanel->textInfo->text, "Reward Ready!");
    EXPECT_TRUE(ClaimInteractable());

    // Three rewards: the claim opens the choice; the second one pays 200.
    timedPanel->OnClaimClick();
    ASSERT_TRUE(timedPanel->panelChoice->activeSelf());
    ASSERT_EQ(timedPanel->rewardButtons.size(), 3u);
    EXPECT_EQ(timedPanel->rewardButtons[1]->textReward->text, "200");
    // Pressed through the button's own component, so the link from button to reward is tested
    // along with the payment.
    timedPanel->rewardButtons[1]->gameObject()->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(wallet->Coins(), Data_Container::kStartingCoins + 200);
    EXPECT_TRUE(timedPanel->panelReward->activeSelf());
    EXPECT_EQ(timedPanel->textRewardMessage->text, "You got 200 $!");
    EXPECT_FALSE(timedPanel->panelChoice->activeSelf());
    EXPECT_FALSE(timed->canClaim);
    // The new countdown is a whole hour from the claim; the tolerance leaves room for the frames
    // just run.
    EXPECT_NEAR(timed->timer, 3600, 1.5);
    timedPanel->Claim(2);  // a second claim from the still-open choice pays nothing
    EXPECT_EQ(wallet->Coins(), Data_Container::kStartingCoins + 200);

    // The game closed at once after the claim: the next launch counts from the claim.
    const std::string start = SavedStart();
    // Reads the preferences afresh, so the new start must have been written out at the claim and
    // not just kept in memory.
    RestartStore();
    EXPECT_EQ(SavedStart(), start);
    At("2026-12-27T11:00:30+00:00");
    timed = LaunchTimed(3);
    EXPECT_FALSE(timed->canClaim);
    // The claim came about a second of frames after 10:59:59, so near 11:00:00. At 11:00:30 some
    // 29 to 30 seconds have passed, which leaves about 3571.
    EXPECT_NEAR(timed->timer, 3600 - 29, 2.0);
}

TEST_F(DailyRewardsTest, TheTimedRewardTakesItsOnlyOrARandomRewardAndSurvivesBadOrFutureStarts) {
    // Half an hour gone leaves 1800 seconds. A start in the future and an unreadable one both give
    // a full countdown, so neither can lock the player out for longer than an hour nor hand out a
    // reward early.
    const struct {
        const char* saved;
        double timer;  // after the launch at 10:00
    } starts[] = {
        {"2026-12-27T09:30:00.0000000+00:00", 1800},
        {"2026-12-27T12:00:00.0000000+00:00", 3600},  // a clock set back: never more than one countdown
        {"not a time", 3600},
    };
    for (const auto& c : starts) {
        SCOPED_TRACE(c.saved);
        engine::PrefStore::Global().SetString("TimedRewardsTime", c.saved);
        At("2026-12-27T10:00:00+00:00");
        TimedRewards* timed = LaunchTimed(1);
        EXPECT_NEAR(timed->timer, c.timer, 0.5);
        EXPECT_FALSE(timed->canClaim);
    }

    // Ready: one reward is claimed straight away; with several and random, any one of them.
    engine::PrefStore::Global().SetString("TimedRewardsTime", "2026-12-27T08:00:00.0000000+00:00");
    // The service still says 10:00 from the last round of the loop, so a start at 08:00 is two
    // hours old and the reward is ready at launch.
    TimedRewards* timed = LaunchTimed(1);
    ASSERT_TRUE(timed->canClaim);
    timedPanel->OnClaimClick();
    EXPECT_EQ(wallet->Coins(), Data_Container::kStartingCoins + 100);
    EXPECT_FALSE(timedPanel->panelChoice->activeSelf());

    // Written again because the claim above began a new countdown, which would leave this launch
    // waiting.
    engine::PrefStore::Global().SetString("TimedRewardsTime", "2026-12-27T08:00:00.0000000+00:00");
    timed = LaunchTimed(3, true);
    ASSERT_TRUE(timed->canClaim);
    // The wallet already holds the earlier reward, so the payment is measured as a difference.
    const int before = wallet->Coins();
    timedPanel->OnClaimClick();
    const int paid = wallet->Coins() - before;
    EXPECT_TRUE(paid == 100 || paid == 200 || paid == 300) << paid;
    EXPECT_FALSE(timedPanel->panelChoice->activeSelf());

    // Reset makes it claimable at once.
    timed->Reset();
    // No frame has run since Reset, so both the flag and the panel's line below change within the
    // call, and the saved start is gone as well.
    EXPECT_TRUE(timed->canClaim);
    EXPECT_TRUE(SavedStart().empty());
    EXPECT_EQ(timedPanel->textInfo->text, "Reward Ready!");
}

}  // namespace
