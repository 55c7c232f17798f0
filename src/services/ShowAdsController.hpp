#pragma once
// The ad entry point of the whole game: whether a full-screen ad may show now, which network is
// tried first, what a missing ad leads to, the time stamps that gate the next ad, the start of all
// ad loading once both networks and the downloaded switches are ready, the app-open ad on return
// to the foreground, banner routing, and the three overlay canvases (the black bar behind the
// direct banners, the black screen behind an app-open ad, the ad-not-available notice).
#include "core/base/Singleton.hpp"

enum class BannerCountType { SingleBanner = 0, DualBanner = 1 };

class ShowAdsController : public Singleton<ShowAdsController> {
    SKY_COMPONENT(ShowAdsController, Singleton<ShowAdsController>)
public:
    // Switches; the downloaded ad-switch file sets them.
    bool showInterstitialAdsFlag = false;
    bool showAppOpenAdsFlag = false;
    bool showRewardedAdsFlag = false;
    bool showBannerAdsFlag = false;
    bool showCustomNativeAdsFlag = false;
    bool doShowMediatedBanner = false;
    bool doShowMediatedAppOpen = false;
    bool doShowAppOpenAfterAd = false;
    bool doShowInGameAds = false;
    float inGameAdsDelayTime = 90;
    // Server flag: the direct ad network is limited; callers pass its negation.
    bool isAdmobLimited = false;
    // Server-set switch: show an interstitial when the player picks up a vehicle.
    bool doShowAdsOnVehiclePickup = true;
    float interstitialAdDelayTime = 10;
    float rewardedAdDelayTime = 30;
    // Game seconds of the last ads shown; -30 lets the first ad of a run show at once.
    float lastTimeInterstitialAdCalled = -30;
    float lastTimeRewardedInterstitialAdCalled = -30;
    float lastTimeAppOpenAdCalled = -30;
    BannerCountType bannerCountType = BannerCountType::DualBanner;
    // The ad being shown was asked for as rewarded; the wrappers read it as it opens, closes or earns.
    bool isCurrentCallIsRewardedCall = false;
    static inline bool isFirstAppOpenAdShown = false;
    bool isInitialAdsCallForAllNetworksAlreadyCalled = false;
    float waitTimeToCallAppOpenAfterHideBanner = 0.5f;
    int bannerLoadCount = 0;

    // The overlay canvases' templates and their live instances.
    engine::TemplateRef blackBarBannerCanvasTemplate;
    engine::TemplateRef blackAppOpenCanvasTemplate;
    engine::TemplateRef rewardedAdNotAvailableCanvasTemplate;
    engine::Ref<engine::GameObject> blackBarBannerCanvas;
    engine::Ref<engine::GameObject> blackAppOpenCanvas;
    engine::Ref<engine::GameObject> rewardedAdNotAvailableCanvas;
    // Real seconds the not-available notice stays up.
    float rewardedAdNotAvailableSeconds = 2;

    void OnApplicationPause(bool paused) override;

    // The entry point of every full-screen ad request. Every request is noted in the run report
    // ("interstitial requested").
    virtual void ShowInterstitialAd(bool doForceAdmobAd, bool doConsiderAsRewardedAd);
    // A rewarded ad proper; true when one was shown.
    bool ShowRewardedAd(bool doForceAdmobAd);
    // True when the platform reports any network reachability.
    virtual bool IsInternetAvailable();

    // Starts all ad loading once both networks have started and the switches have arrived.
    void InitialAdsCallForAllNetworks();
    void LoadBannerAd();
    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();
    void LoadAppOpenAd();
    void ShowAppOpenAd();
    // The application came back to the foreground (true) or went to the background.
    void OnAppStateChanged(bool foreground);
    void SkipLoadingScreen();

    void ShowBlackBarBannerCanvas();
    void HideBlackBarBannerCanvas();
    void DestroyBlackBarBannerCanvas();
    void ShowBlackAppOpenCanvas();
    void HideBlackAppOpenCanvas();
    void DestroyBlackAppOpenCanvas();
    void ShowRewardedAdNotAvailablePanel();
    void HideRewardedAdNotAvailablePanel();
    void DestroyRewardedAdNotAvailablePanel();
    // Hides the black app-open canvas after real seconds (a paused game still takes it down).
    void HideBlackAppOpenCanvasAfter(float seconds);

    bool IsShown(const engine::Ref<engine::GameObject>& canvas) const;

private:
    // Tries the two networks' interstitials in the caller's order; true when one showed.
    bool TryInterstitials(bool doForceAdmobAd);
    void ShowCanvas(engine::Ref<engine::GameObject>& instance, const engine::TemplateRef& templ, const char* name);
    static void HideCanvas(engine::Ref<engine::GameObject>& instance);
    static void DestroyCanvas(engine::Ref<engine::GameObject>& instance);
    engine::Routine HideNotAvailableAfter(float seconds, uint64_t shownAt);
    engine::Routine HideAppOpenAfter(float seconds, uint64_t shownAt);
    uint64_t notAvailableShows_ = 0;
    uint64_t appOpenShows_ = 0;
    bool appStateRegistered_ = false;
};
