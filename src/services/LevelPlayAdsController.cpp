/*
 * Drives one mediation kit from consent to payout. OnEnable binds the initialisation and revenue
 * events, Start initialises the kit once consent is settled, and the completion event hands over
 * to ShowAdsController, whose first loading round comes back here through the availability checks.
 * Those checks double as loaders: with nothing ready they start a load unless an in-progress flag
 * says one is running. Load results return as kit events, which OnMain moves to the main thread,
 * where they clear the flags, schedule retries or fetch the next ad.
 */
#include "services/LevelPlayAdsController.hpp"
#include "services/AdsAnalyticsController.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/CoroutineExtensions.hpp"
#include "core/save/Data_Container.hpp"
#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Network.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "services/AdServiceKit.hpp"
#include "services/GoogleMobileAdsConsentController.hpp"
#include "services/ShowAdsController.hpp"
#include "services/ShowAdsFlag_ServerDownload.hpp"

#include <algorithm>
#include <cmath>

SKY_DEFINE_COMPONENT(LevelPlayAdsController) {
    using L = LevelPlayAdsController;
    Singleton<L>::ReflectSingleton(r);
    r.Field("appKey", &L::appKey);
    // The two retry names are the strings that RetryAdLoadingOnFailed and RetryRewardedAdOnFailed
    // hand to Invoke, so a rename has to change both places.
    r.Method("RetryInterstitialCheck", &L::RetryInterstitialCheck);
    r.Method("RetryRewardedCheck", &L::RetryRewardedCheck);
    r.Method("ShowBannerAd", &L::ShowBannerAd);
    r.Method("HideBannerAd", &L::HideBannerAd);
    r.Method("DestroyBannerAd", &L::DestroyBannerAd);
}

namespace {
using Log = AmbrelDebugExtensions;

// Queues fn for the main thread together with a Ref instead of a bare pointer. The Ref is resolved
// when the queue runs the task, not when the event fires, so the task does nothing if the
// controller is gone by then.
template <class F>
void OnMain(const engine::Ref<LevelPlayAdsController>& self, F fn) {
    engine::MainThreadQueue::Enqueue([self, fn = std::move(fn)]() mutable {
        if (LevelPlayAdsController* me = self.get()) fn(*me);
    });
}

ShowAdsController* Rules() { return ShowAdsController::Instance(); }
float Now() { return engine::Time::time(); }
}  // namespace

void LevelPlayAdsController::Awake() {
    Singleton<LevelPlayAdsController>::Awake();
    // A kit assigned beforehand is kept. It has to exist before OnEnable, because BindKitEvents
    // returns without binding when there is none.
    if (!kit) kit = AdService::MakeMediationKit();
}

void LevelPlayAdsController::OnDestroy() {
    Singleton<LevelPlayAdsController>::OnDestroy();
    if (kit) kit->DestroyBanner();
}

void LevelPlayAdsController::OnEnable() { BindKitEvents(); }

// OnEnable comes here at every enabling, so kitEventsBound_ lets just the first pass with a kit
// add handlers. A second set would report each payment twice.
void LevelPlayAdsController::BindKitEvents() {
    if (!kit || kitEventsBound_) return;
    kitEventsBound_ = true;
    engine::Ref<LevelPlayAdsController> self = this;
    kit->OnInitializationCompleted.Add([self] {
        OnMain(self, [](LevelPlayAdsController& me) {
            me.isLevelPlayInitialized = true;
            Log::Log("Mediation network initialization complete");
            // Queued as a task of its own, so the first loading round starts after this handler
            // has returned, with isLevelPlayInitialized already true; InitialAdsCallForAllNetworks
            // gives up without it.
            engine::MainThreadQueue::Enqueue([] {
                if (ShowAdsController* ads = Rules()) ads->InitialAdsCallForAllNetworks();
            });
        });
    });
    kit->OnImpressionDataReady.Add([self](adkit::ImpressionData data) {
        OnMain(self, [data](LevelPlayAdsController& me) { me.Paid(data); });
    });
}

// Shared end of two revenue paths, the impression event and the banner's presented event, both
// already on the main thread. AdPaid is filled by position, with the ad unit serving as format and
// as unit id.
void LevelPlayAdsController::Paid(const adkit::ImpressionData& data) {
    AdPaid paid{"levelplay", data.adUnit, data.adUnit, data.revenueMicros, data.currency, 0, data.adNetwork};
    engine::Report::Note("ad paid", {{"network", paid.network}, {"format", paid.format}, {"unit", paid.adUnitId},
                                     {"valueMicros", paid.valueMicros}, {"currency", paid.currencyCode}});
    onAdPaid.Invoke(paid);
}

void LevelPlayAdsController::Start() {
    if (!kit) return;
    Log::Log("Mediation network: client-side callbacks on, integration checked");
    engine::Ref<LevelPlayAdsController> self = this;
    // initStarted_ lets one call through even if this is called again, and the Ref is resolved
    // anew because the wait can outlast this object.
    auto init = [self] {
        LevelPlayAdsController* me = self.get();
        if (!me || me->initStarted_ || !me->kit) return;
        me->initStarted_ = true;
        GoogleMobileAdsConsentController* consent = GoogleMobileAdsConsentController::Instance();
        // Consent goes in before Init so the kit starts with the player's choice. A missing
        // consent controller counts as no consent to personalised ads.
        me->kit->SetConsent(consent && consent->PersonalizedAdsAllowed());
        me->kit->Init(me->appKey);
    };
    // With a coroutine host, init waits for the consent answer. Without one the question is put
    // once, now, and init runs only if ads may already be requested.
    if (CoroutineExtensions* host = CoroutineExtensions::Instance())
        host->WaitUntilConsentIsTaken(init);
    else if (GoogleMobileAdsConsentController* consent = GoogleMobileAdsConsentController::Instance();
             consent && consent->CanRequestAds())
        init();
}

void LevelPlayAdsController::OnApplicationPause(bool paused) {
    Log::Log(std::string("Mediation network: application ") + (paused ? "paused" : "resumed"));
    SetPauseState(paused);
}

void LevelPlayAdsController::SetPauseState(bool paused) {
    if (kit) kit->SetPauseState(paused);
}

bool LevelPlayAdsController::IsInternetAvailable() const {
    return engine::Network::internetReachability() != engine::Network::NetworkReachability::NotReachable;
}

// Needs the initialised kit and the downloaded switches, since the switches decide which formats
// start. Until then it returns without setting its flag, so a later call can still do the work.
void LevelPlayAdsController::InitializeAllAds() {
    if (isLocallyInitializedFlag || !isLevelPlayInitialized || !ShowAdsFlag_ServerDownload::dataDownloadedFromServerFlag)
        return;
    ShowAdsController* ads = Rules();
    if (ads && ads->showInterstitialAdsFlag) InitializeInterstitialAds();
    if (ads && ads->showRewardedAdsFlag) InitializeRewardedAds();
    isLocallyInitializedFlag = true;
}

void LevelPlayAdsController::InitializeInterstitialAds() {
    if (interstitialInitializedLocally || !kit) return;
    // Set before the load below: LoadInterstitial comes back to this method while the flag is
    // false, so setting it afterwards would make the two call each other without end.
    interstitialInitializedLocally = true;
    engine::Ref<LevelPlayAdsController> self = this;
    kit->OnInterstitialReady.Add([self] {
        OnMain(self, [](LevelPlayAdsController& me) {
            me.interstitialRetryAttempt = 0;
            me.isInterstitialInProgress = false;
        });
    });
    kit->OnInterstitialLoadFailed.Add([self](adkit::AdError e) {
        OnMain(self, [e](LevelPlayAdsController& me) {
            engine::Log::Warning(&me, "Mediated interstitial failed to load: " + e.message);
            me.RetryAdLoadingOnFailed();
        });
    });
    kit->OnInterstitialOpened.Add([self] {
        OnMain(self, [](LevelPlayAdsController&) {
            ShowAdsController* ads = Rules();
            // Read when the ad opens, from the flag ShowAdsController set before asking for the
            // ad. It picks the analytics event and decides whether the player is paid.
            const bool rewarded = ads && ads->isCurrentCallIsRewardedCall;
            AdsAnalyticsController::Analysis(rewarded ? "mediated_interstitial_adrewarded" : "mediated_interstitial");
            // An interstitial shown in place of a rewarded ad pays as it opens.
            if (rewarded)
                if (Data_Container* wallet = Data_Container::Instance()) wallet->RewardedAdWatched();
        });
    });
    kit->OnInterstitialClicked.Add([] { Log::Log("Mediated interstitial clicked"); });
    kit->OnInterstitialShowSucceeded.Add([] { Log::Log("Mediated interstitial shown"); });
    kit->OnInterstitialShowFailed.Add([self](adkit::AdError) {
        OnMain(self, [](LevelPlayAdsController& me) {
            // Cleared first, because the check below starts a new load only while no load is
            // marked as running.
            me.isInterstitialInProgress = false;
            me.IsInterstitialAdAvailable();
        });
    });
    kit->OnInterstitialClosed.Add([self] {
        OnMain(self, [](LevelPlayAdsController& me) {
            Log::Log("Interstitial dismissed");
            engine::Report::Note("ad closed", {{"network", "levelplay"}, {"format", "interstitial"}});
            me.isInterstitialInProgress = false;
            me.IsInterstitialAdAvailable();
        });
    });
    if (!isInterstitialInProgress) LoadInterstitial();
}

// Same order as for interstitials: flag, handlers, load. If LoadRewardedAd has already led here,
// the later call from InitializeAllAds finds the flag set and adds nothing.
void LevelPlayAdsController::InitializeRewardedAds() {
    if (rewardedInitializedLocally || !kit) return;
    rewardedInitializedLocally = true;
    engine::Ref<LevelPlayAdsController> self = this;
    kit->OnRewardedVideoOpened.Add([] { Log::Log("Mediated rewarded video opened"); });
    kit->OnRewardedVideoClicked.Add([] { Log::Log("Mediated rewarded video clicked"); });
    kit->OnRewardedVideoAvailable.Add([self] {
        OnMain(self, [](LevelPlayAdsController& me) {
            me.rewardedRetryAttempt = 0;
            me.isRewardedInProgress = false;
        });
    });
    kit->OnRewardedVideoUnavailable.Add([self] {
        OnMain(self, [](LevelPlayAdsController& me) {
            engine::Log::Warning(&me, "Mediated rewarded video unavailable");
            me.RetryRewardedAdOnFailed();
        });
    });
    kit->OnRewardedVideoShowFailed.Add([self](adkit::AdError) {
        OnMain(self, [](LevelPlayAdsController& me) { me.IsRewardedAdAvailable(); });
    });
    // Closing pays nothing and just gets the next video. Payment hangs on the rewarded event
    // below, so it does not matter which of the two arrives first.
    kit->OnRewardedVideoClosed.Add([self] {
        OnMain(self, [](LevelPlayAdsController& me) {
            engine::Report::Note("ad closed", {{"network", "levelplay"}, {"format", "rewarded_video"}});
            me.IsRewardedAdAvailable();
        });
    });
    kit->OnRewardedVideoRewarded.Add([self](adkit::Reward) {
        Log::Log("Rewarded ad received reward");
        OnMain(self, [](LevelPlayAdsController&) {
            engine::Report::Note("reward earned", {{"network", "levelplay"}, {"format", "rewarded_video"}});
            if (Data_Container* wallet = Data_Container::Instance()) wallet->RewardedAdWatched();
            AdsAnalyticsController::Analysis("mediated_rewarded");
        });
    });
    if (!isRewardedInProgress) LoadRewardedAd();
}

// The first call takes a detour: InitializeInterstitialAds binds the handlers and calls back here
// for the actual load. After that the kit needs no null check, since the flag is set only with a
// kit present.
void LevelPlayAdsController::LoadInterstitial() {
    if (!interstitialInitializedLocally) {
        InitializeInterstitialAds();
        return;
    }
    isInterstitialInProgress = true;
    engine::Report::Note("ad load started", {{"network", "levelplay"}, {"format", "interstitial"}, {"time", Now()}});
    kit->LoadInterstitial();
}

void LevelPlayAdsController::LoadRewardedAd() {
    if (!rewardedInitializedLocally) {
        InitializeRewardedAds();
        return;
    }
    isRewardedInProgress = true;
    engine::Report::Note("ad load started", {{"network", "levelplay"}, {"format", "rewarded_video"}, {"time", Now()}});
    kit->LoadRewardedVideo();
}

// A question with a side effect: false may mean that a load has just been started, so callers also
// use it to preload and drop the answer. Offline or before initialisation it returns false without
// loading.
bool LevelPlayAdsController::IsInterstitialAdAvailable() {
    if (!kit || !IsInternetAvailable() || !isLevelPlayInitialized) return false;
    if (kit->IsInterstitialReady()) return true;
    if (!isInterstitialInProgress) LoadInterstitial();
    return false;
}

bool LevelPlayAdsController::IsRewardedAdAvailable() {
    if (!kit || !IsInternetAvailable() || !isLevelPlayInitialized) return false;
    if (kit->IsRewardedVideoAvailable()) return true;
    if (!isRewardedInProgress) LoadRewardedAd();
    return false;
}

// The fifth failure returns with isInterstitialInProgress still set, so later availability checks
// start no load either. A successful load puts the count back to 0.
void LevelPlayAdsController::RetryAdLoadingOnFailed() {
    ++interstitialRetryAttempt;
    // Four retries (2, 4, 8, 16 s); after the fifth failure in a row no more in this run.
    if (interstitialRetryAttempt > 4) return;
    isInterstitialInProgress = false;
    Invoke("RetryInterstitialCheck", std::pow(2.f, static_cast<float>(interstitialRetryAttempt)));
}

// Unlike interstitials this does not give up: the exponent stops at 6, so the waits run 2, 4, 8,
// 16, 32, 64 s and the seventh failure in a row waits 64 s again.
void LevelPlayAdsController::RetryRewardedAdOnFailed() {
    ++rewardedRetryAttempt;
    isRewardedInProgress = false;
    Invoke("RetryRewardedCheck", std::pow(2.f, static_cast<float>(std::min(6, rewardedRetryAttempt))));
}

void LevelPlayAdsController::ShowInterstitialAd() {
    if (!IsInterstitialAdAvailable()) return;
    ShowAdsController* ads = Rules();
    const bool rewarded = ads && ads->isCurrentCallIsRewardedCall;
    kit->ShowInterstitial();
    engine::Report::Note("ad shown", {{"network", "levelplay"}, {"format", "interstitial"}, {"rewarded", rewarded}});
    // The stamp starts the gap that ShowAdsController measures: a paying interstitial uses the
    // rewarded clock and leaves the ordinary interstitial clock alone.
    if (ads) (rewarded ? ads->lastTimeRewardedInterstitialAdCalled : ads->lastTimeInterstitialAdCalled) = Now();
}

void LevelPlayAdsController::ShowRewardedAd() {
    if (!IsRewardedAdAvailable()) return;
    kit->ShowRewardedVideo();
    engine::Report::Note("ad shown", {{"network", "levelplay"}, {"format", "rewarded_video"}, {"rewarded", true}});
    if (ShowAdsController* ads = Rules()) ads->lastTimeRewardedInterstitialAdCalled = Now();
}

void LevelPlayAdsController::RequestBannerAd() {
    if (!kit || !IsInternetAvailable()) return;
    // Bound once: binding on every request would fire each event once more per request.
    if (!bannerEventsBound_) {
        bannerEventsBound_ = true;
        ++bannerEventBindings_;
        engine::Ref<LevelPlayAdsController> self = this;
        kit->OnBannerLoaded.Add([] { Log::Log("Mediated banner loaded"); });
        kit->OnBannerLoadFailed.Add([self](adkit::AdError e) {
            OnMain(self, [e](LevelPlayAdsController& me) { engine::Log::Warning(&me, "Mediated banner failed to load: " + e.message); });
        });
        kit->OnBannerClicked.Add([] { Log::Log("Mediated banner clicked"); });
        kit->OnBannerScreenPresented.Add([self](adkit::ImpressionData data) {
            OnMain(self, [data](LevelPlayAdsController& me) {
                // The analytics event needs revenue above zero, while Paid gets each presented
                // banner, zero included.
                if (data.revenueMicros > 0) AdsAnalyticsController::Analysis("_first");
                me.Paid(data);
            });
        });
        kit->OnBannerScreenDismissed.Add([] { Log::Log("Mediated banner dismissed"); });
        kit->OnBannerLeftApplication.Add([] { Log::Log("Mediated banner left the application"); });
    }
    kit->LoadBanner(adkit::AdSize::Banner(), adkit::AdPosition::Top);
}

void LevelPlayAdsController::HideBannerAd() {
    if (kit) kit->HideBanner();
}
void LevelPlayAdsController::ShowBannerAd() {
    if (kit) kit->DisplayBanner();
}
void LevelPlayAdsController::DestroyBannerAd() {
    if (kit) kit->DestroyBanner();
}
