#pragma once
// The direct ad network's wrapper: gathers the player's consent through the consent component,
// starts the kit, keeps one or two banners, loads and shows interstitials, rewarded interstitials
// and app-open ads, and reports to the placement rules (time stamps, rewards, start of loading)
// and to revenue analytics (onAdPaid). It decides nothing about when an ad may show.
//
// The kit's reports may come on any thread: every handler that touches the game goes through the
// main-thread queue first. Each kind holds at most one loaded ad and one load in flight; a new
// ad replaces (and destroys) the old one, and a destroyed ad's handle is cleared.
#include "core/base/Singleton.hpp"
#include "engine/Event.hpp"
#include "services/AdKit.hpp"
#include "services/AdPaid.hpp"

#include <chrono>
#include <optional>

enum class BannerSize { Banner = 0, AdaptiveBanner = 1, AdaptiveHalfCenter = 2, MediumRectangle = 3, IABBanner = 4, Leaderboard = 5 };
enum class BannerCountType;

class AdmobAdsController : public Singleton<AdmobAdsController> {
    SKY_COMPONENT(AdmobAdsController, Singleton<AdmobAdsController>)
public:
    // No value until the kit is started, false while it starts, true once it is initialised.
    static inline std::optional<bool> isAdmobInitialized;

    std::string _appId;
    std::string appOpenAd_id = "app_open";
    std::string _bannerID = "banner_first";
    std::string _bannerID_2 = "banner_second";
    std::string _interstitialID = "interstitial";
    std::string _rewarded_interstitialID = "rewarded_interstitial";
    BannerSize adSize_InSingleMode = BannerSize::AdaptiveHalfCenter;
    float screenPercentage = 55;
    // Age limit of a loaded app-open ad.
    double timeoutHours = 4;
    static inline std::vector<std::string> TestDeviceIds;

    // The kit; made from the ad service's address when the component wakes (tests may set their own).
    std::shared_ptr<adkit::IDirectAdKit> kit;
    std::shared_ptr<adkit::BannerView> bannerView, bannerView_2;
    adkit::AdSize adSize = adkit::AdSize::Banner(), adSize_2 = adkit::AdSize::Banner();
    adkit::AdPosition adPosition = adkit::AdPosition::TopRight, adPosition_2 = adkit::AdPosition::TopLeft;
    adkit::AdPosition adPosition_InSingleMode = adkit::AdPosition::Top;
    std::shared_ptr<adkit::FullScreenAd> interstitialAd;
    std::shared_ptr<adkit::RewardedFullScreenAd> rewardedInterstitialAd;
    std::shared_ptr<adkit::FullScreenAd> _appOpenAd;
    std::chrono::system_clock::time_point _expireTime{};
    // The local clock, for the app-open ad's age (tests move it).
    static inline std::function<std::chrono::system_clock::time_point()> clock = [] {
        return std::chrono::system_clock::now();
    };

    engine::Event<> OnInterstitialAdClosedEvent, OnInterstitialAdLoadedEvent;
    engine::Event<> OnRewardedInterstitialAdClosedEvent, OnRewardedInterstitialAdLoadedEvent;
    // What every ad paid, on the main thread.
    engine::Event<const AdPaid&> onAdPaid;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitializeGoogleMobileAds();
    bool IsInterstitialAdAvailable();
    bool IsRewardedInterstitialAdAvailable();
    // Loaded and able to show, without starting a load.
    bool IsInterstitialLoaded() const;
    void ShowInterstitialAd();
    void ShowRewardedInterstitialAd();
    void RequestAndLoadInterstitialAd();
    void RequestAndLoadRewardedInterstitialAd();
    void DestroyInterstitialAd();
    void DestroyRewardedInterstitialAd();

    void LoadAppOpenAd();
    bool IsAppOpenReadyToShow();
    void ShowAppOpenAd();
    void ShowFirstAppOpen();
    void ShowAppOpenAdInvoke();
    void DestroyAd();

    void RequestBannerAd();
    void RequestBannerAdSafeNullCheck();
    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();

    bool IsInternetAvailable() const;
    BannerCountType bannerCountType() const;
    adkit::AdRequest CreateAdRequest() const;
    bool interstitialLoading() const { return interstitialLoading_; }
    bool rewardedLoading() const { return rewardedLoading_; }
    bool appOpenLoading() const { return appOpenLoading_; }

    void OnInterstitialAdClosed();
    void OnRewardedInterstitialAdClosed();

private:
    void ConsentDone(std::optional<std::string> error);
    void BindBanner(const std::shared_ptr<adkit::BannerView>& banner);
    void CreateFirstBanner();
    void Paid(const std::string& format, const std::string& unit, const adkit::AdValue& value);
    bool Started() const { return isAdmobInitialized.has_value() && *isAdmobInitialized && kit; }
    bool listenersAdded_ = false;
    bool interstitialLoading_ = false, rewardedLoading_ = false, appOpenLoading_ = false;
    uint64_t generation_ = 0;  // loads answered after this wrapper went are dropped
};
