// The placement rules over both networks against the local ad service: gaps, reward ids, the
// not-available notice, who pays when, and the app-open rule.
#include "AdsTestSupport.hpp"

#include "core/save/PlayerPrefsHandler.hpp"

namespace {

using AdPlacementTest = AdsTest;

TEST_F(AdPlacementTest, TheFirstPlainInterstitialShowsAtOnceAndLaterOnesKeepTheirGaps) {
    StartAds();
    ASSERT_TRUE(Until([this] { return DirectInterstitialReady(); })) << Dump();
    EXPECT_EQ(ads->lastTimeInterstitialAdCalled, -30.f);
    EXPECT_EQ(ads->interstitialAdDelayTime, 10.f);
    ads->ShowInterstitialAd(true, false);
    ASSERT_TRUE(AdOnScreen());
    EXPECT_EQ(Events("ad shown", "\"admob\"").size(), 1u);
    EXPECT_FLOAT_EQ(ads->lastTimeInterstitialAdCalled, engine::Time::time());
    ASSERT_TRUE(CloseAd());
    ASSERT_TRUE(Until([this] { return DirectInterstitialReady(); })) << Dump();

    struct Case {
        const char* after;
        float ShowAdsController::*stamp;
        float ago;
        bool shows;
    } cases[] = {{"an interstitial 9 s ago", &ShowAdsController::lastTimeInterstitialAdCalled, 9, false},
                 {"an app-open ad 9 s ago", &ShowAdsController::lastTimeAppOpenAdCalled, 9, false},
                 {"an interstitial 11 s ago", &ShowAdsController::lastTimeInterstitialAdCalled, 11, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        ads->lastTimeInterstitialAdCalled = ads->lastTimeAppOpenAdCalled = -1000;
        ads->*c.stamp = engine::Time::time() - c.ago;
        const size_t shown = Events("ad shown").size();
        ads->ShowInterstitialAd(true, false);
        ads->ShowInterstitialAd(false, false);
        EXPECT_EQ(Events("ad shown").size(), shown + (c.shows ? 1 : 0));
        EXPECT_EQ(AdOnScreen() != nullptr, c.shows);
        EXPECT_TRUE(Events("ad not available shown").empty()) << "a plain request never shows the notice";
    }
    ASSERT_TRUE(CloseAd());
}

TEST_F(AdPlacementTest, RewardIdsPayAsTheirCallersExpectAndOnlyOnce) {
    StartAds();
    struct Case {
        int id;
        bool asRewarded;  // the caller's kind of request
        int coins;
    } cases[] = {{9999, true, 1000}, {999, true, 1000}, {1, true, 5000}, {101, false, 0}, {301, false, 0}, {201, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("reward id " + std::to_string(c.id));
        ads->lastTimeInterstitialAdCalled = ads->lastTimeRewardedInterstitialAdCalled = -1000;
        ASSERT_TRUE(Until([this] { return DirectInterstitialReady(); })) << Dump();
        const int before = wallet->Coins();
        Data_Container::currentRewardedAdId = c.id;
        ads->ShowInterstitialAd(true, c.asRewarded);
        ASSERT_TRUE(AdOnScreen());
        ASSERT_TRUE(CloseAd());
        Step(3);
        EXPECT_EQ(wallet->Coins(), before + c.coins);
        // A report that comes again pays nothing more.
        wallet->RewardedAdWatched();
        EXPECT_EQ(wallet->Coins(), before + c.coins);
    }
}

TEST_F(AdPlacementTest, OfflineARewardedRequestShowsTheNoticeForTwoRealSecondsAndPaysNothing) {
    StartAds();
    setenv("SKYLINE_REACHABILITY", "none", 1);
    // Asked from a frozen menu: the notice still goes on time.
    TimeManager::PauseFor("pause menu");
    const int before = wallet->Coins();
    Data_Container::currentRewardedAdId = 9999;
    ads->ShowInterstitialAd(true, true);
    EXPECT_TRUE(ads->IsShown(ads->rewardedAdNotAvailableCanvas));
    EXPECT_EQ(AdOnScreen(), nullptr);
    Seconds(1.9f);
    EXPECT_TRUE(ads->IsShown(ads->rewardedAdNotAvailableCanvas));
    Seconds(0.2f);
    EXPECT_FALSE(ads->IsShown(ads->rewardedAdNotAvailableCanvas));
    EXPECT_EQ(wallet->Coins(), before);
    TimeManager::ResumeFrom("pause menu");

    // Online, inside the rewarded gap: the as-rewarded request shows nothing, the rewarded one the notice.
    setenv("SKYLINE_REACHABILITY", "lan", 1);
    ads->lastTimeRewardedInterstitialAdCalled = engine::Time::time() - 5;
    const size_t notices = Events("ad not available shown").size();
    ads->ShowInterstitialAd(true, true);
    EXPECT_EQ(Events("ad not available shown").size(), notices);
    EXPECT_FALSE(ads->ShowRewardedAd(true));
    EXPECT_EQ(Events("ad not available shown").size(), notices + 1);
    EXPECT_EQ(AdOnScreen(), nullptr);
}

TEST_F(AdPlacementTest, EachNetworkPaysARewardedRequestAtItsOwnMoment) {
    StartAds();
    // The direct interstitial asked for as rewarded pays when it closes.
    ASSERT_TRUE(Until([this] { return DirectInterstitialReady(); })) << Dump();
    int before = wallet->Coins();
    Data_Container::currentRewardedAdId = 9999;
    ads->ShowInterstitialAd(true, true);
    Step(5);
    EXPECT_EQ(wallet->Coins(), before) << "not yet: it is still on screen";
    ASSERT_TRUE(CloseAd());
    Step(2);
    EXPECT_EQ(wallet->Coins(), before + 1000);

    // The direct rewarded interstitial closed before it is earned pays nothing; watched through, it pays.
    for (bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched" : "closed early");
        ads->lastTimeRewardedInterstitialAdCalled = -1000;
        ASSERT_TRUE(Until([this] { return direct->rewardedInterstitialAd && direct->rewardedInterstitialAd->CanShowAd(); }))
            << Dump();
        before = wallet->Coins();
        Data_Container::currentRewardedAdId = 9999;
        ASSERT_TRUE(ads->ShowRewardedAd(true));
        if (watched) Seconds(5.2f);
        ASSERT_TRUE(CloseAd());
        Step(3);
        EXPECT_EQ(wallet->Coins(), before + (watched ? 1000 : 0));
    }

    // The mediation interstitial asked for as rewarded pays as it opens.
    ads->lastTimeRewardedInterstitialAdCalled = -1000;
    ASSERT_TRUE(Until([this] { return mediation->kit->IsInterstitialReady(); })) << Dump();
    before = wallet->Coins();
    Data_Container::currentRewardedAdId = 1;
    ads->ShowInterstitialAd(false, true);
    Step(3);
    EXPECT_EQ(Events("ad shown", "\"levelplay\"").size(), 1u);
    EXPECT_TRUE(AdOnScreen());
    EXPECT_EQ(wallet->Coins(), before + 5000);
    ASSERT_TRUE(CloseAd());

    // Every ad shown raised its revenue, in micros with its currency, on the main thread.
    auto paid = Events("ad paid");
    ASSERT_GE(paid.size(), 4u);
    bool sawEuro = false;
    for (auto& p : paid) {
        EXPECT_GT(p["detail"]["valueMicros"].get<int64_t>(), 0);
        sawEuro = sawEuro || p["detail"]["currency"] == "EUR";
    }
    EXPECT_TRUE(sawEuro) << "the mediated ad's revenue";
}

TEST_F(AdPlacementTest, TheAppOpenAdWaitsFiveSecondsAfterAnyAdAndExpiresAfterFourHours) {
    WriteContent("adswitches.json", R"({"AdIds": [{"BundleId": "com.skyline.openworld", "ShowAdsFlag": true,
        "ShowAppOpenAdsFlag": true, "ShowBannerAdsFlag": false}]})");
    // The first load of the run is offered at once; here the foreground returns are what is tested.
    ShowAdsController::isFirstAppOpenAdShown = true;
    StartAds();
    ASSERT_TRUE(Until([this] { return direct->_appOpenAd != nullptr; })) << Dump();
    auto appOpenShown = [this] { return Events("ad shown", "app_open").size(); };

    // Within 5 s of an interstitial: nothing, whatever the configured gap.
    ads->lastTimeInterstitialAdCalled = engine::Time::time() - 4;
    ads->OnApplicationPause(true);
    ads->OnApplicationPause(false);
    Seconds(1);
    EXPECT_EQ(appOpenShown(), 0u);
    EXPECT_FALSE(ads->IsShown(ads->blackAppOpenCanvas));

    // 6 s after: the black canvas at once, the ad half a second of real time later, also frozen.
    TimeManager::PauseFor("pause menu");
    ads->lastTimeInterstitialAdCalled = engine::Time::time() - 6;
    ads->OnApplicationPause(false);
    EXPECT_TRUE(ads->IsShown(ads->blackAppOpenCanvas));
    EXPECT_EQ(appOpenShown(), 0u);
    Seconds(0.6f);
    EXPECT_EQ(appOpenShown(), 1u);
    ASSERT_TRUE(CloseAd());
    Seconds(1.8f);
    EXPECT_TRUE(ads->IsShown(ads->blackAppOpenCanvas)) << "up for 2 s after the close";
    Seconds(0.4f);
    EXPECT_FALSE(ads->IsShown(ads->blackAppOpenCanvas));
    TimeManager::ResumeFrom("pause menu");

    // The close loaded the next one; loaded 4 h 1 s ago it is not shown and a new load starts.
    ASSERT_TRUE(Until([this] { return direct->_appOpenAd && direct->_appOpenAd->CanShowAd(); })) << Dump();
    const auto loadedAt = std::chrono::system_clock::now();
    AdmobAdsController::clock = [loadedAt] { return loadedAt + std::chrono::hours(4) + std::chrono::seconds(1); };
    ads->lastTimeInterstitialAdCalled = ads->lastTimeAppOpenAdCalled = -1000;
    const size_t loads = Events("ad load started", "app_open").size();
    ads->OnApplicationPause(false);
    EXPECT_EQ(appOpenShown(), 1u);
    EXPECT_EQ(Events("ad load started", "app_open").size(), loads + 1);
}

}  // namespace
