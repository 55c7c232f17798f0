// The downloaded ad switches over real HTTP: the request's address, whole-entry checks, retries.
#include "AdsTestSupport.hpp"

namespace {


// Only the rules and the download, as the gameplay scene starts them.
class SwitchesOnly : public AdsTest {
protected:
    // Adds the switches and the controller they write to, and no ad network, so what the tests see
    // in the flags and delays comes from the download or the defaults. Content, clock and service
    // must be set up before this call, since the download begins by itself once the component
    // runs.
    void Build() {
        engine::GameObject* go = engine::GameObject::Create("AdManagers");
        ads = go->AddComponent<ShowAdsController>();
        switches = go->AddComponent<ShowAdsFlag_ServerDownload>();
    }
    // Puts the given members after the bundle id of this game. The text must hold at least one
    // member and no comma at its end, or the JSON breaks.
    std::string Entry(const std::string& members) {
        return R"({"AdIds": [{"BundleId": "com.skyline.openworld", )" + members + "}]}";
    }
};

TEST_F(SwitchesOnly, TheRequestIsTheAddressFollowedByTheUtcSecondsIn64Bits) {
    StartService();
    // 2100-01-01: past what 32 bits hold.
    ShowAdsFlag_ServerDownload::utcClock = [] { return int64_t{4102444800}; };
    Build();
    // The number is above the signed 32-bit limit of 2147483647, so a narrowed value would show up
    // here as -192522496.
    EXPECT_EQ(switches->RequestUrl(), server->address() + "/adswitches?t=4102444800");
    ASSERT_TRUE(Until([] { return ShowAdsFlag_ServerDownload::dataDownloadedFromServerFlag; })) << Dump();
    auto seen = server->Requests();
    ASSERT_EQ(server->Count("/adswitches"), 1u);
    for (auto& s : seen) {
        if (s.path == "/adswitches") {
            // The closing & belongs to the recorded form of the query; the address itself ends
            // with the number.
            EXPECT_EQ(s.query, "t=4102444800&");
        }
    }
    // The shipped entry is on.
    EXPECT_TRUE(ads->showInterstitialAdsFlag);
    EXPECT_EQ(ads->inGameAdsDelayTime, 120.f);
}

TEST_F(SwitchesOnly, AnEntryIsCheckedWholeBeforeAnyOfItIsApplied) {
    StartService();
    // A delay must be text holding a whole number that fits an int. A negative one is accepted but
    // becomes 0, while a bad value in any checked member refuses the entry and leaves the default
    // of 10.
    struct Case {
        const char* members;
        bool applied;
        float interstitialDelay;
    } cases[] = {
        {R"("ShowAdsFlag": true, "InterstitialAdDelayTime": "15")", true, 15.f},
        {R"("ShowAdsFlag": true, "InterstitialAdDelayTime": "15.5")", false, 10.f},
        {R"("ShowAdsFlag": true, "InterstitialAdDelayTime": "-5")", true, 0.f},
        {R"("ShowAdsFlag": true, "InterstitialAdDelayTime": 15)", false, 10.f},
        {R"("ShowAdsFlag": true, "RewardedAdDelayTime": "99999999999")", false, 10.f},
        {R"("ShowAdsFlag": "yes", "InterstitialAdDelayTime": "15")", false, 10.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        engine::Runtime::Get().Reset();
        ResetStatics();
        WriteContent("adswitches.json", Entry(c.members));
        Build();
        Step(5);
        EXPECT_EQ(ShowAdsFlag_ServerDownload::dataDownloadedFromServerFlag, c.applied);
        EXPECT_EQ(ads->showInterstitialAdsFlag, c.applied) << "nothing of a refused entry is applied";
        EXPECT_EQ(ads->interstitialAdDelayTime, c.interstitialDelay);
    }
    // The delay texts themselves.
    EXPECT_EQ(ShowAdsFlag_ServerDownload::ParseDelay("15"), 15);
    EXPECT_EQ(ShowAdsFlag_ServerDownload::ParseDelay("0"), 0);
    // The last text is one more than an int can hold; the others fail for a fraction, emptiness,
    // spaces, an exponent or letters.
    for (const char* bad : {"15.5", "", " 15", "15 ", "1e3", "abc", "2147483648"})
        EXPECT_FALSE(ShowAdsFlag_ServerDownload::ParseDelay(bad).has_value()) << bad;
}

TEST_F(SwitchesOnly, WithoutAnEntryForThisGameTheRetriesComeFiveFiveTenFifteenTwentySecondsApart) {
    WriteContent("adswitches.json", R"({"AdIds": [{"BundleId": "com.other.game", "ShowAdsFlag": true}]})");
    StartService();
    Build();
    // The five waits add up to 55 s, so 57 s takes in the first request and all five retries.
    Step(60 * 57);
    auto asked = Events("ad switches requested");
    ASSERT_EQ(asked.size(), 6u) << Dump();
    const float gaps[] = {5, 5, 10, 15, 20};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(asked[i + 1]["time"].get<double>() - asked[i]["time"].get<double>(), gaps[i], 0.05) << i;
    EXPECT_FALSE(ShowAdsFlag_ServerDownload::dataDownloadedFromServerFlag);
    EXPECT_FALSE(ads->showInterstitialAdsFlag);
}

TEST_F(SwitchesOnly, APlainHttpAddressOffThisMachineIsNotFetched) {
    StartService();
    Build();
    switches->serverUrlForLinks = "http://switches.example.invalid/ads?t=";
    ShowAdsFlag_ServerDownload::dataDownloadedFromServerFlag = false;
    const size_t before = server->Count("/adswitches");
    switches->ReadJsonDataForAdIds();
    Step(2);
    // Nothing in flight shows that the address was turned down before a request began. The
    // .invalid name cannot resolve, so a failed fetch alone would prove nothing.
    EXPECT_EQ(engine::Web::InFlight(), 0u);
    EXPECT_EQ(server->Count("/adswitches"), before);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not https"), std::string::npos);
}

}  // namespace
