#pragma once
// The mediation network's wrapper: starts its kit once the ad consent is settled, keeps an
// interstitial and a rewarded video loaded with back-off after failures, shows them when the
// placement rules ask, pays rewards through the wallet, stamps the rules' last-shown times, keeps
// the top banner, and raises what every ad paid (onAdPaid) on the main thread. The kit's events
// are bound once each; every handler that touches the game runs on the main thread.
#include "core/base/Singleton.hpp"
#include "engine/Event.hpp"
#include "services/AdKit.hpp"
#include "services/AdPaid.hpp"

class LevelPlayAdsController : public Singleton<LevelPlayAdsController> {
    SKY_COMPONENT(LevelPlayAdsController, Singleton<LevelPlayAdsController>)
public:
    std::string appKey;
    bool isLevelPlayInitialized = false;
    bool isLocallyInitializedFlag = false;
    bool interstitialInitializedLocally = false;
    bool rewardedInitializedLocally = false;
    bool isInterstitialInProgress = false;
    bool isRewardedInProgress = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;

    std::shared_ptr<adkit::IMediationKit> kit;
    engine::Event<const AdPaid&> onAdPaid;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    // Passes the application's pause state to the kit.
    void SetPauseState(bool paused);

    bool IsInitialized() const { return isLevelPlayInitialized; }
    void InitializeAllAds();
    bool IsInterstitialAdAvailable();
    void ShowInterstitialAd();
    bool IsRewardedAdAvailable();
    void ShowRewardedAd();
    bool IsInternetAvailable() const;
    void RequestBannerAd();
    void HideBannerAd();
    void ShowBannerAd();
    void DestroyBannerAd();

    void LoadInterstitial();
    void LoadRewardedAd();
    void RetryAdLoadingOnFailed();
    void RetryRewardedAdOnFailed();
    // Called by name for the retries.
    void RetryInterstitialCheck() { IsInterstitialAdAvailable(); }
    void RetryRewardedCheck() { IsRewardedAdAvailable(); }
    int bannerEventBindings() const { return bannerEventBindings_; }

private:
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void BindKitEvents();
    void Paid(const adkit::ImpressionData& data);
    bool kitEventsBound_ = false;
    bool bannerEventsBound_ = false;
    int bannerEventBindings_ = 0;
    bool initStarted_ = false;
};
