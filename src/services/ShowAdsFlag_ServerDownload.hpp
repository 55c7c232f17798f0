#pragma once
// The downloaded per-application ad switches. At start the game fetches one JSON document,
// {"AdIds": [...]}, from the configured address with the UTC time in whole seconds appended, and
// applies the entry whose BundleId is this game's to ShowAdsController; it retries 5, 5, 10, 15,
// 20, ... seconds of connected game time apart until an entry has been applied. An entry is read
// and checked whole (every delay a whole number of seconds, clamped to 0 or more; every switch a
// JSON boolean) before any of it is applied, so a bad value never leaves it half applied. A plain
// http address is fetched only from this machine (a local ad service); anything else needs https.
#include "core/base/Singleton.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct AdsToShowFlagStruct {
    std::string BundleId;
    bool ShowAdsFlag = false;
    bool DoShowMediatedBanner = false;
    bool DoShowMediatedAppOpen = false;
    bool DoShowAppOpenAfterAd = false;
    bool ShowCustomNativeAdsFlag = false;
    bool ShowBannerAdsFlag = true;
    bool ShowAppOpenAdsFlag = true;
    bool ShowRewardedAdsFlag = true;
    bool ShowInGameAds = true;
    int InGameAdsDelayTime = 120;
    bool IsAdmobLimited = false;
    bool DoShowAdsOnVehiclePickup = true;
    std::string BundleVersionCode;
    int InterstitialAdDelayTime = 10;
    int RewardedAdDelayTime = 30;
};

class ShowAdsFlag_ServerDownload : public Singleton<ShowAdsFlag_ServerDownload> {
    SKY_COMPONENT(ShowAdsFlag_ServerDownload, Singleton<ShowAdsFlag_ServerDownload>)
public:
    // The document's address; the request appends the UTC seconds directly. Empty: the ad
    // service's "/adswitches?t=" when one is configured, else no download.
    std::string serverUrlForLinks;
    // This game's entry key and the running version (an entry for this very version turns ads off).
    std::string applicationIdentifier = "com.skyline.openworld";
    std::string applicationVersion;
    // Set once an entry for this game has been applied.
    static inline bool dataDownloadedFromServerFlag = false;
    bool isStartCalled = false;
    float updateCounter = 5;
    int attemptCounter = 0;
    std::vector<AdsToShowFlagStruct> adsToShowFlagStructList;

    // Seconds since 1970-01-01 UTC (tests set their own clock).
    static inline std::function<int64_t()> utcClock;

    void Start() override;
    void Update() override;

    // The address of the next request, the UTC seconds appended.
    std::string RequestUrl() const;
    static std::string getUTCTime();
    bool IsInternetAvailable() const;
    void ReadJsonDataForAdIds();

    // Reads a document; false with the reason when it or any entry is malformed.
    static bool ParseDocument(const std::string& body, std::vector<AdsToShowFlagStruct>& out, std::string& error);
    // A delay text: a whole decimal number of seconds, clamped to 0 or more.
    static std::optional<int> ParseDelay(const std::string& text);
    // Copies one entry onto the placement rules, all at once.
    void ApplyEntry(const AdsToShowFlagStruct& entry);

private:
    engine::Routine SettingGameAdIdsToDataBaseCoroutine(std::vector<AdsToShowFlagStruct> entries);
    std::string Address() const;
};
