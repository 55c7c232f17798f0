/*
 * Runs interstitial, rewarded interstitial, app-open and banner ads over one ad kit and reports
 * what they show and pay. Start gathers consent with the game paused; once requests are allowed
 * the kit is initialized, and its success asks ShowAdsController for the first loads. The
 * full-screen formats share one loop: load, keep the handle, show, and on close drop it and load
 * the next, with a loading flag per format to hold back a second request. Kit callbacks arrive on
 * the kit's own thread, so those that touch this object go through OnMain, which holds it by a
 * reference that may go null.
 */
#include "services/AdmobAdsController.hpp"
#include "services/AdsAnalyticsController.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/TimeManager.hpp"
#include "core/save/Data_Container.hpp"
#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Network.hpp"
#include "engine/Report.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "services/AdServiceKit.hpp"
#include "services/GoogleMobileAdsConsentController.hpp"
#include "services/ShowAdsController.hpp"

#include <cmath>

SKY_DEFINE_COMPONENT(AdmobAdsController) {
    using A = AdmobAdsController;
    // Gives the BannerSize values the text names used by reflection for adSize_InSingleMode below;
    // a value added to the enum needs an entry here as well.
    engine::RegisterEnum<BannerSize>({{"Banner", BannerSize::Banner},
                                      {"AdaptiveBanner", BannerSize::AdaptiveBanner},
                                      {"AdaptiveHalfCenter", BannerSize::AdaptiveHalfCenter},
                                      {"MediumRectangle", BannerSize::MediumRectangle},
                                      {"IABBanner", BannerSize::IABBanner},
                                      {"Leaderboard", BannerSize::Leaderboard}});
    Singleton<A>::ReflectSingleton(r);
    r.Field("_appId", &A::_appId);
    r.Field("appOpenAd_id", &A::appOpenAd_id);
    r.Field("_bannerID", &A::_bannerID);
    r.Field("_bannerID_2", &A::_bannerID_2);
    r.Field("_interstitialID", &A::_interstitialID);
    r.Field("_rewarded_interstitialID", &A::_rewarded_interstitialID);
    r.Field("adSize_InSingleMode", &A::adSize_InSingleMode);
    r.Field("screenPercentage", &A::screenPercentage);
    r.Method("ShowAppOpenAdInvoke", &A::ShowAppOpenAdInvoke);
    r.Method("LoadAppOpenAd", &A::LoadAppOpenAd);
    r.Method("ShowBannerAd", &A::ShowBannerAd);
    r.Method("HideBannerAd", &A::HideBannerAd);
    r.Method("DestroyBannerAd", &A::DestroyBannerAd);
}

namespace {
using Log = AmbrelDebugExtensions;

// Runs `fn` on the main thread while the wrapper is alive; safe to call from any thread.
template <class F>
void OnMain(const engine::Ref<AdmobAdsController>& self, F fn) {
    // The reference is resolved when the queue runs the entry, not when it is queued, so a wrapper
    // destroyed in between turns the call into a no-op.
    engine::MainThreadQueue::Enqueue([self, fn = std::move(fn)]() mutable {
        if (AdmobAdsController* me = self.get()) fn(*me);
    });
}

// Prints the raw micros, not whole currency units: 12500 micros of USD is 0.0125 dollars but reads
// "12500 USD" in the log.
std::string Money(const adkit::AdValue& v) { return std::to_string(v.valueMicros) + " " + v.currencyCode; }

// Engine time for the report entries and the lastTime stamps in ShowAdsController. App-open expiry
// does not use it; that is measured with clock().
float Now() { return engine::Time::time(); }
}  // namespace

// A kit set before Awake is kept, so another one can be put in its place. MakeDirectKit gives null
// when no service address is set, which is why the later entry points check kit first.
void AdmobAdsController::Awake() {
    Singleton<AdmobAdsController>::Awake();
    if (!kit) kit = AdService::MakeDirectKit();
}

// The cast in the list below brings the three ad handles to one pointer type, which a braced list
// in a range loop needs.
void AdmobAdsController::OnDestroy() {
    Singleton<AdmobAdsController>::OnDestroy();
    // Ads this wrapper held do not outlive it on screen.
    for (auto* ad : {interstitialAd.get(), static_cast<adkit::FullScreenAd*>(rewardedInterstitialAd.get()), _appOpenAd.get()})
        if (ad) ad->Destroy();
    for (auto* b : {bannerView.get(), bannerView_2.get()})
        if (b) b->Destroy();
    // If the wrapper goes while the consent question is still open, its pause has to be lifted
    // here, or the game would stay frozen. The check leaves pauses held for other reasons alone.
    if (TimeManager::IsPausedFor("consent")) TimeManager::ResumeFrom("consent");
}

// Order matters: the pause is taken before GatherConsent, because its callback is what lifts it,
// and the consent component gets the kit before it is asked to gather.
void AdmobAdsController::Start() {
    if (!kit) {
        engine::Log::Info(this, "no ad service is configured; the game plays without ads");
        return;
    }
    try {
        kit->SetTestDeviceIds(TestDeviceIds);
        GoogleMobileAdsConsentController* consent = GoogleMobileAdsConsentController::Instance();
        if (!consent) {
            Log::Log("No consent component: the direct ad network is not started");
            return;
        }
        Log::Log("Gathering consent for the direct ad network");
        // The game stands still until the consent question is settled.
        TimeManager::PauseFor("consent");
        consent->kit = kit;
        engine::Ref<AdmobAdsController> self = this;
        // The answer may come after this object is gone. ConsentDone cannot run then, so the pause
        // is lifted directly.
        consent->GatherConsent([self](std::optional<std::string> error) {
            if (AdmobAdsController* me = self.get()) me->ConsentDone(std::move(error));
            else TimeManager::ResumeFrom("consent");
        });
        // When requests are already allowed, initialization starts without waiting for the answer.
        // ConsentDone will ask for it again, and the guard in InitializeGoogleMobileAds makes that
        // second call do nothing.
        if (consent->CanRequestAds()) InitializeGoogleMobileAds();
    } catch (const std::exception& e) {
        Log::LogError(std::string("Direct ad network start failed: ") + e.what());
    }
}

// An error does not end the ad start: CanRequestAds decides, so a failed gathering can still lead
// to initialization if requests are allowed. The pause is lifted on every normal path, with or
// without ads.
void AdmobAdsController::ConsentDone(std::optional<std::string> error) {
    GoogleMobileAdsConsentController* consent = GoogleMobileAdsConsentController::Instance();
    if (error)
        Log::LogError("Failed to gather consent with error: " + *error);
    else if (consent)
        Log::Log("Consent status: " + std::to_string(static_cast<int>(consent->consentStatus)));
    if (consent && consent->CanRequestAds()) InitializeGoogleMobileAds();
    TimeManager::ResumeFrom("consent");
}

void AdmobAdsController::InitializeGoogleMobileAds() {
    // isAdmobInitialized has three states: empty is not started or failed, false is in progress,
    // true is done. Any value blocks another start. It is a static member, as the lambdas below
    // use it without capturing an object, so the state is shared by all instances.
    if (isAdmobInitialized.has_value() || !kit) return;
    isAdmobInitialized = false;
    Log::Log("Initializing the direct ad network");
    engine::Ref<AdmobAdsController> self = this;
    kit->Initialize([self](std::optional<std::vector<adkit::AdapterStatus>> status) {
        OnMain(self, [status](AdmobAdsController& me) {
            if (!status) {
                Log::LogError("Direct ad network failed to initialize");
                // Back to empty rather than false, so that a later call may try again.
                isAdmobInitialized.reset();
                return;
            }
            for (const auto& a : *status) Log::Log("Adapter " + a.name + " is " + a.state);
            Log::Log("Direct ad network initialization complete");
            isAdmobInitialized = true;
            // Queued instead of called in place, so this handler finishes and the close listeners
            // below are attached before the first loads are asked for.
            engine::MainThreadQueue::Enqueue([] {
                if (ShowAdsController* ads = ShowAdsController::Instance()) ads->InitialAdsCallForAllNetworks();
            });
            // The listeners are added once per object. A second subscription would run the close
            // handlers twice for one ad, and an interstitial shown as a rewarded call would then
            // be credited twice.
            if (!me.listenersAdded_) {
                me.listenersAdded_ = true;
                me.OnInterstitialAdClosedEvent.AddListener([&me] { me.OnInterstitialAdClosed(); }, &me);
                me.OnRewardedInterstitialAdClosedEvent.AddListener([&me] { me.OnRewardedInterstitialAdClosed(); }, &me);
            }
        });
    });
}

bool AdmobAdsController::IsInternetAvailable() const {
    return engine::Network::internetReachability() != engine::Network::NetworkReachability::NotReachable;
}

BannerCountType AdmobAdsController::bannerCountType() const {
    ShowAdsController* ads = ShowAdsController::Instance();
    // Without a ShowAdsController the two-banner layout is assumed.
    return ads ? ads->bannerCountType : BannerCountType::DualBanner;
}

adkit::AdRequest AdmobAdsController::CreateAdRequest() const {
    adkit::AdRequest request;
    GoogleMobileAdsConsentController* consent = GoogleMobileAdsConsentController::Instance();
    // Falls to the restrictive side: with no consent component, or without permission for
    // personalized ads, the request is marked non-personalized.
    request.nonPersonalized = !(consent && consent->PersonalizedAdsAllowed());
    return request;
}

// The common end of every format's paid event. It must run on the main thread, as its callers
// ensure through OnMain, because onAdPaid listeners are called directly from here.
void AdmobAdsController::Paid(const std::string& format, const std::string& unit, const adkit::AdValue& value) {
    AdPaid paid{"admob", format, unit, value.valueMicros, value.currencyCode, value.precision, ""};
    engine::Report::Note("ad paid", {{"network", paid.network}, {"format", format}, {"unit", unit},
                                     {"valueMicros", value.valueMicros}, {"currency", value.currencyCode}});
    onAdPaid.Invoke(paid);
}

// ---------------------------------------------------------------- interstitial

bool AdmobAdsController::IsInterstitialLoaded() const {
    // A plain query. Unlike IsInterstitialAdAvailable it never starts a load, so it can be asked
    // freely.
    return Started() && interstitialAd && interstitialAd->CanShowAd();
}

// Asking has a side effect: when no showable ad is held, it starts a load and answers false. The
// caller has to ask again later, since the result arrives through the kit's callback.
bool AdmobAdsController::IsInterstitialAdAvailable() {
    if (!Started()) return false;
    if (interstitialAd && interstitialAd->CanShowAd()) return true;
    RequestAndLoadInterstitialAd();
    return false;
}

void AdmobAdsController::DestroyInterstitialAd() {
    if (interstitialAd) interstitialAd->Destroy();
    interstitialAd.reset();
}

// Does nothing while a load is running or the network is unreachable. Otherwise the held ad is
// destroyed before the request goes out, so no interstitial is available until the answer comes.
void AdmobAdsController::RequestAndLoadInterstitialAd() {
    if (!kit || !IsInternetAvailable() || interstitialLoading_) return;
    try {
        DestroyInterstitialAd();
        interstitialLoading_ = true;
        engine::Report::Note("ad load started", {{"network", "admob"}, {"format", "interstitial"}, {"time", Now()}});
        engine::Ref<AdmobAdsController> self = this;
        kit->LoadInterstitialAd(_interstitialID, CreateAdRequest(),
                                [self](std::shared_ptr<adkit::FullScreenAd> ad, std::optional<adkit::AdError> error) {
            OnMain(self, [ad, error](AdmobAdsController& me) mutable {
                // Cleared before the outcome is looked at, so a failed load does not block the
                // next one. A failure is not retried here; the next IsInterstitialAdAvailable call
                // does that.
                me.interstitialLoading_ = false;
                if (!ad || error) {
                    engine::Log::Warning(&me, "interstitial ad failed to load an ad with error : " +
                                  (error ? error->message : std::string("no ad")));
                    return;
                }
                Log::Log("Interstitial ad loaded with response : " + ad->GetResponseInfo().ToString());
                if (me.interstitialAd && me.interstitialAd != ad) me.interstitialAd->Destroy();
                me.interstitialAd = ad;
                // The handlers below are stored in the ad, which this object owns. They hold only
                // this reference and not the ad itself, as a shared pointer to the ad inside its
                // own handlers would keep it alive for good.
                engine::Ref<AdmobAdsController> self2 = &me;
                ad->OnAdPaid.Add([self2](adkit::AdValue v) {
                    OnMain(self2, [v](AdmobAdsController& m) {
                        Log::Log("Interstitial ad paid " + Money(v) + ".");
                        m.Paid("interstitial", m._interstitialID, v);
                    });
                });
                ad->OnAdFullScreenContentClosed.Add([self2] {
                    OnMain(self2, [](AdmobAdsController& m) { m.OnInterstitialAdClosedEvent.Invoke(); });
                });
                ad->OnAdFullScreenContentFailed.Add([self2](adkit::AdError e) {
                    OnMain(self2, [e](AdmobAdsController&) { Log::LogError("Interstitial ad failed to show: " + e.message); });
                });
                // Raised last, with the handle stored and the handlers attached, so a listener may
                // show the ad at once without losing its events.
                me.OnInterstitialAdLoadedEvent.Invoke();
            });
        });
    } catch (const std::exception& e) {
        // If the kit throws instead of calling back, nothing else would clear the flag and later
        // interstitial loads would be refused.
        interstitialLoading_ = false;
        Log::LogError(std::string("Interstitial load failed: ") + e.what());
    }
}

void AdmobAdsController::ShowInterstitialAd() {
    if (!interstitialAd || !interstitialAd->CanShowAd()) return;
    ShowAdsController* ads = ShowAdsController::Instance();
    // An interstitial can stand in for a rewarded ad. The flag is read before Show and picks which
    // of the two last-shown times is stamped below.
    const bool rewarded = ads && ads->isCurrentCallIsRewardedCall;
    interstitialAd->Show();
    engine::Report::Note("ad shown", {{"network", "admob"}, {"format", "interstitial"}, {"rewarded", rewarded}});
    if (ads) (rewarded ? ads->lastTimeRewardedInterstitialAdCalled : ads->lastTimeInterstitialAdCalled) = Now();
}

void AdmobAdsController::OnInterstitialAdClosed() {
    ShowAdsController* ads = ShowAdsController::Instance();
    engine::Report::Note("ad closed", {{"network", "admob"}, {"format", "interstitial"}});
    // The shown ad is spent: its handle goes before the next load.
    DestroyInterstitialAd();
    // Called for its side effect, with the answer ignored: the handle was just dropped, so once
    // the kit is started this goes straight to loading the next ad.
    IsInterstitialAdAvailable();
    // The credit for an interstitial shown in place of a rewarded ad is given at close, so
    // isCurrentCallIsRewardedCall must still describe this ad when it closes.
    if (ads && ads->isCurrentCallIsRewardedCall) {
        if (Data_Container* wallet = Data_Container::Instance()) wallet->RewardedAdWatched();
        AdsAnalyticsController::Analysis("admob_interstitial_asrewarded");
    } else {
        AdsAnalyticsController::Analysis("admob_interstitial");
    }
}

// ---------------------------------------------------------------- rewarded interstitial

bool AdmobAdsController::IsRewardedInterstitialAdAvailable() {
    if (!Started()) return false;
    if (rewardedInterstitialAd && rewardedInterstitialAd->CanShowAd()) return true;
    RequestAndLoadRewardedInterstitialAd();
    return false;
}

void AdmobAdsController::DestroyRewardedInterstitialAd() {
    if (rewardedInterstitialAd) rewardedInterstitialAd->Destroy();
    rewardedInterstitialAd.reset();
}

// Follows the same steps as the interstitial load, with its own handle and loading flag, so the
// two formats can load side by side.
void AdmobAdsController::RequestAndLoadRewardedInterstitialAd() {
    if (!kit || !IsInternetAvailable() || rewardedLoading_) return;
    try {
        DestroyRewardedInterstitialAd();
        rewardedLoading_ = true;
        engine::Report::Note("ad load started", {{"network", "admob"}, {"format", "rewarded_interstitial"}, {"time", Now()}});
        engine::Ref<AdmobAdsController> self = this;
        kit->LoadRewardedInterstitialAd(_rewarded_interstitialID, CreateAdRequest(),
                                        [self](std::shared_ptr<adkit::RewardedFullScreenAd> ad,
                                               std::optional<adkit::AdError> error) {
            OnMain(self, [ad, error](AdmobAdsController& me) mutable {
                me.rewardedLoading_ = false;
                if (!ad || error) {
                    engine::Log::Warning(&me, "interstitial ad failed to load an ad with error : " +
                                  (error ? error->message : std::string("no ad")));
                    return;
                }
                Log::Log("Interstitial ad loaded with response : " + ad->GetResponseInfo().ToString());
                if (me.rewardedInterstitialAd && me.rewardedInterstitialAd != ad) me.rewardedInterstitialAd->Destroy();
                me.rewardedInterstitialAd = ad;
                engine::Ref<AdmobAdsController> self2 = &me;
                ad->OnAdPaid.Add([self2](adkit::AdValue v) {
                    OnMain(self2, [v](AdmobAdsController& m) {
                        Log::Log("Interstitial ad paid " + Money(v) + ".");
                        m.Paid("rewarded_interstitial", m._rewarded_interstitialID, v);
                    });
                });
                ad->OnAdFullScreenContentClosed.Add([self2] {
                    OnMain(self2, [](AdmobAdsController& m) { m.OnRewardedInterstitialAdClosedEvent.Invoke(); });
                });
                // As with the interstitial, listeners hear of the ad only when it is ready to be
                // shown.
                me.OnRewardedInterstitialAdLoadedEvent.Invoke();
            });
        });
    } catch (const std::exception& e) {
        rewardedLoading_ = false;
        Log::LogError(std::string("Rewarded interstitial load failed: ") + e.what());
    }
}

void AdmobAdsController::ShowRewardedInterstitialAd() {
    if (!rewardedInterstitialAd || !rewardedInterstitialAd->CanShowAd()) return;
    engine::Ref<AdmobAdsController> self = this;
    // The wallet is credited by the kit's reward callback, not by the close event, which only
    // cleans up and loads again. Crediting in both places would pay twice. The callback hops to
    // the main thread before touching the wallet.
    rewardedInterstitialAd->Show([self](adkit::Reward) {
        OnMain(self, [](AdmobAdsController&) {
            engine::Report::Note("reward earned", {{"network", "admob"}, {"format", "rewarded_interstitial"}});
            if (Data_Container* wallet = Data_Container::Instance()) wallet->RewardedAdWatched();
        });
    });
    engine::Report::Note("ad shown", {{"network", "admob"}, {"format", "rewarded_interstitial"}, {"rewarded", true}});
    if (ShowAdsController* ads = ShowAdsController::Instance()) ads->lastTimeRewardedInterstitialAdCalled = Now();
}

void AdmobAdsController::OnRewardedInterstitialAdClosed() {
    engine::Report::Note("ad closed", {{"network", "admob"}, {"format", "rewarded_interstitial"}});
    DestroyRewardedInterstitialAd();
    // The answer is ignored here too; the call is made to start the next load.
    IsRewardedInterstitialAdAvailable();
    AdsAnalyticsController::Analysis("admob_rewarded_interstitial");
}

// ---------------------------------------------------------------- app-open

void AdmobAdsController::DestroyAd() {
    if (_appOpenAd) {
        Log::Log("Destroying app open ad.");
        _appOpenAd->Destroy();
    }
    _appOpenAd.reset();
}

// Destroys the held app-open ad first, so there is none to show until the new one arrives. A call
// during a running load returns before that and changes nothing.
void AdmobAdsController::LoadAppOpenAd() {
    if (!kit || appOpenLoading_) return;
    try {
        DestroyAd();
        Log::Log("Loading app open ad.");
        appOpenLoading_ = true;
        engine::Report::Note("ad load started", {{"network", "admob"}, {"format", "app_open"}, {"time", Now()}});
        engine::Ref<AdmobAdsController> self = this;
        kit->LoadAppOpenAd(appOpenAd_id, CreateAdRequest(),
                           [self](std::shared_ptr<adkit::FullScreenAd> ad, std::optional<adkit::AdError> error) {
            OnMain(self, [ad, error](AdmobAdsController& me) mutable {
                me.appOpenLoading_ = false;
                // The two failures are logged apart: an error is an ordinary failed load and gives
                // a warning, while no ad together with no error breaks the callback's contract.
                if (error) {
                    engine::Log::Warning(&me, "App open ad failed to load an ad with error : " + error->message);
                    return;
                }
                if (!ad) {
                    Log::LogError("Unexpected error: App open ad load event fired with  null ad and null error.");
                    return;
                }
                Log::Log("App open ad loaded with response : " + ad->GetResponseInfo().ToString());
                if (me._appOpenAd && me._appOpenAd != ad) me._appOpenAd->Destroy();
                me._appOpenAd = ad;
                // Stamps how long the ad may be used, counted from its arrival here and not from
                // the request. timeoutHours may be fractional: 0.5 hours becomes 1800 seconds,
                // converted to the system clock's tick.
                me._expireTime = clock() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                               std::chrono::duration<double, std::ratio<3600>>(me.timeoutHours));
                engine::Ref<AdmobAdsController> self2 = &me;
                ad->OnAdPaid.Add([self2](adkit::AdValue v) {
                    OnMain(self2, [v](AdmobAdsController& m) {
                        Log::Log("App open ad paid " + Money(v) + ".");
                        m.Paid("app_open", m.appOpenAd_id, v);
                    });
                });
                ad->OnAdImpressionRecorded.Add([self2] {
                    OnMain(self2, [](AdmobAdsController&) {
                        AdsAnalyticsController::Analysis("admob_appopen");
                        Log::Log("App open ad recorded an impression.");
                    });
                });
                // This handler and the next only write to the log, so they skip the hop to the
                // main thread.
                ad->OnAdClicked.Add([] { Log::Log("App open ad was clicked."); });
                ad->OnAdFullScreenContentOpened.Add([] { Log::Log("App open ad full screen content opened."); });
                ad->OnAdFullScreenContentClosed.Add([self2] {
                    OnMain(self2, [](AdmobAdsController& m) {
                        Log::Log("App open ad full screen content closed.");
                        engine::Report::Note("ad closed", {{"network", "admob"}, {"format", "app_open"}});
                        // The handle is emptied first, so the DestroyAd inside LoadAppOpenAd finds
                        // nothing left to destroy.
                        m._appOpenAd.reset();
                        m.LoadAppOpenAd();
                        // The black canvas put up by ShowAppOpenAd is taken down here after a
                        // close, and in the next handler after a failed show. Without either it
                        // would stay over the game.
                        if (ShowAdsController* ads = ShowAdsController::Instance()) ads->HideBlackAppOpenCanvasAfter(2.f);
                    });
                });
                ad->OnAdFullScreenContentFailed.Add([self2](adkit::AdError e) {
                    OnMain(self2, [e](AdmobAdsController&) {
                        Log::LogError("App open ad failed to open full screen content with error : " + e.message);
                        if (ShowAdsController* ads = ShowAdsController::Instance()) ads->HideBlackAppOpenCanvasAfter(2.f);
                    });
                });
                // Until the first app-open ad has been shown, a finished load shows it by itself;
                // later loads just wait to be asked for.
                if (!ShowAdsController::isFirstAppOpenAdShown) me.ShowFirstAppOpen();
            });
        });
    } catch (const std::exception& e) {
        appOpenLoading_ = false;
        Log::LogError(std::string("App open load failed: ") + e.what());
    }
}

void AdmobAdsController::ShowFirstAppOpen() {
    if (ShowAdsController::isFirstAppOpenAdShown) return;
    // Set before the show is tried, so another load finishing meanwhile cannot trigger a second
    // automatic one.
    ShowAdsController::isFirstAppOpenAdShown = true;
    if (ShowAdsController* ads = ShowAdsController::Instance()) ads->ShowAppOpenAd();
}

// An ad past its expiry counts as missing even if the kit would still show it. A false answer is
// not free: unless a load is already running, it destroys the held ad and requests a new one.
bool AdmobAdsController::IsAppOpenReadyToShow() {
    if (_appOpenAd && _appOpenAd->CanShowAd() && clock() < _expireTime) return true;
    LoadAppOpenAd();
    return false;
}

void AdmobAdsController::ShowAppOpenAd() {
    // The same test as in IsAppOpenReadyToShow, with the exact expiry instant counted as too late.
    // Here a miss is only logged and no load is started.
    if (!_appOpenAd || !_appOpenAd->CanShowAd() || clock() >= _expireTime) {
        Log::LogError("App open ad is not ready yet.");
        return;
    }
    Log::Log("Showing app open ad.");
    ShowAdsController* ads = ShowAdsController::Instance();
    if (ads) {
        ads->lastTimeAppOpenAdCalled = Now();
        ads->ShowBlackAppOpenCanvas();
    }
    // Real time, so an app-open ad asked for while the game is frozen still comes.
    const float wait = ads ? ads->waitTimeToCallAppOpenAfterHideBanner : 0.5f;
    engine::Ref<AdmobAdsController> self = this;
    // The reference and the delay are passed as parameters, not captured. A coroutine copies its
    // parameters into its own frame, while captures live in the temporary lambda, which is gone by
    // the time the wait ends.
    StartCoroutine([](engine::Ref<AdmobAdsController> me, float seconds) -> engine::Routine {
        co_await engine::WaitForSecondsRealtime(seconds);
        if (AdmobAdsController* m = me.get()) m->ShowAppOpenAdInvoke();
    }(self, wait));
}

void AdmobAdsController::ShowAppOpenAdInvoke() {
    // The ad was checked before the wait but may have been destroyed during it. The black canvas
    // is already up by then, so it has to be removed when there is nothing to show.
    if (!_appOpenAd) {
        if (ShowAdsController* ads = ShowAdsController::Instance()) ads->HideBlackAppOpenCanvas();
        return;
    }
    _appOpenAd->Show();
    engine::Report::Note("ad shown", {{"network", "admob"}, {"format", "app_open"}});
}

// ---------------------------------------------------------------- banners

void AdmobAdsController::BindBanner(const std::shared_ptr<adkit::BannerView>& banner) {
    engine::Ref<AdmobAdsController> self = this;
    const std::string unit = banner->AdUnitId();
    // The view stores these handlers, so a shared pointer in them would keep the view alive. With
    // the weak one, a payment that reaches the main thread after the view is gone is logged but
    // not reported.
    std::weak_ptr<adkit::BannerView> weak = banner;
    banner->OnAdImpressionRecorded.Add([self, unit] {
        OnMain(self, [unit](AdmobAdsController& me) {
            // Two separate tests, not an either-or: if both banners use one unit id, an impression
            // is counted under both names.
            if (unit == me._bannerID) AdsAnalyticsController::Analysis("_first");
            if (unit == me._bannerID_2) AdsAnalyticsController::Analysis("_second");
        });
    });
    banner->OnAdPaid.Add([self, unit, weak](adkit::AdValue v) {
        OnMain(self, [unit, v, weak](AdmobAdsController& me) {
            Log::Log("Banner view paid " + Money(v) + ".");
            auto b = weak.lock();
            if (b && b->GetResponseInfo()) me.Paid("banner", unit, v);
        });
    });
    banner->OnBannerAdLoadFailed.Add([self](adkit::AdError e) {
        OnMain(self, [e](AdmobAdsController& me) { engine::Log::Warning(&me, "Banner view failed to load an ad with error : " + e.message); });
    });
}

// Replaces the first banner and leaves the second alone. Callers check that kit is set and catch
// what it throws, as neither is done here.
void AdmobAdsController::CreateFirstBanner() {
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
    adSize = adkit::AdSize::Banner();
    // With two banners this one sits top right and the second top left, so they do not cover each
    // other. Single mode overrides both size and position below.
    adPosition = adkit::AdPosition::TopRight;
    if (bannerCountType() == BannerCountType::SingleBanner) {
        switch (adSize_InSingleMode) {
            case BannerSize::Banner: adSize = adkit::AdSize::Banner(); break;
            case BannerSize::AdaptiveHalfCenter: {
                // The width is turned from pixels into units of 1/160 inch. At 1920 pixels, 320
                // dpi and a screenPercentage of 50 that is 0.5 * 1920 / 320 * 160 = 480. An
                // unknown dpi of 0 is taken as 160, which leaves the pixel count unchanged and
                // avoids dividing by zero.
                const float dpi = engine::Screen::dpi() > 0 ? engine::Screen::dpi() : 160.f;
                adSize = adkit::AdSize::LandscapeAnchoredAdaptive(
                    static_cast<int>(screenPercentage / 100.f * engine::Screen::width() / dpi * 160.f));
                break;
            }
            case BannerSize::MediumRectangle: adSize = adkit::AdSize::MediumRectangle(); break;
            case BannerSize::IABBanner: adSize = adkit::AdSize::IABBanner(); break;
            case BannerSize::Leaderboard: adSize = adkit::AdSize::Leaderboard(); break;
            // Takes AdaptiveBanner and any value not listed above, using the full screen width:
            // 1920 pixels at 320 dpi give 960.
            default: {
                const float dpi = engine::Screen::dpi() > 0 ? engine::Screen::dpi() : 160.f;
                adSize = adkit::AdSize::LandscapeAnchoredAdaptive(static_cast<int>(engine::Screen::width() / dpi * 160.f));
            }
        }
        adPosition = adPosition_InSingleMode;
    }
    bannerView = kit->CreateBannerView(_bannerID, adSize, adPosition);
    BindBanner(bannerView);
    bannerView->LoadAd(CreateAdRequest());
}

// Starts over: existing views are destroyed and new ones requested. Use
// RequestBannerAdSafeNullCheck to keep a first banner that is already there.
void AdmobAdsController::RequestBannerAd() {
    if (!kit) return;
    try {
        CreateFirstBanner();
        if (bannerCountType() != BannerCountType::SingleBanner) {
            // The old view is destroyed before its handle is overwritten; dropping the handle
            // alone is not relied on to take the strip off the screen.
            if (bannerView_2) bannerView_2->Destroy();
            adSize_2 = adkit::AdSize::Banner();
            adPosition_2 = adkit::AdPosition::TopLeft;
            bannerView_2 = kit->CreateBannerView(_bannerID_2, adSize_2, adPosition_2);
            BindBanner(bannerView_2);
            bannerView_2->LoadAd(CreateAdRequest());
        }
        if (ShowAdsController* ads = ShowAdsController::Instance()) ads->ShowBlackBarBannerCanvas();
    } catch (const std::exception& e) {
        Log::LogError(std::string("Banner request failed: ") + e.what());
    }
}

void AdmobAdsController::RequestBannerAdSafeNullCheck() {
    if (!kit) return;
    try {
        // An existing first view is left as it is, so its loaded ad is not thrown away for a new
        // request.
        if (!bannerView) CreateFirstBanner();
        if (ShowAdsController* ads = ShowAdsController::Instance()) ads->ShowBlackBarBannerCanvas();
    } catch (const std::exception& e) {
        Log::LogError(std::string("Banner request failed: ") + e.what());
    }
}

void AdmobAdsController::ShowBannerAd() {
    try {
        ShowAdsController* ads = ShowAdsController::Instance();
        if (bannerView) {
            bannerView->Show();
            if (ads) ads->ShowBlackBarBannerCanvas();
        } else {
            RequestBannerAdSafeNullCheck();
        }
        if (bannerCountType() != BannerCountType::SingleBanner) {
            if (bannerView_2) {
                bannerView_2->Show();
                if (ads) ads->ShowBlackBarBannerCanvas();
            } else {
                RequestBannerAdSafeNullCheck();
            }
        }
    } catch (const std::exception& e) {
        Log::LogError(std::string("Banner show failed: ") + e.what());
    }
}

// The views are kept, so ShowBannerAd can bring them back without a new load. DestroyBannerAd is
// the one that gives them up.
void AdmobAdsController::HideBannerAd() {
    if (bannerView) bannerView->Hide();
    if (bannerCountType() != BannerCountType::SingleBanner && bannerView_2) bannerView_2->Hide();
    if (ShowAdsController* ads = ShowAdsController::Instance()) ads->HideBlackBarBannerCanvas();
}

void AdmobAdsController::DestroyBannerAd() {
    if (bannerView) bannerView->Destroy();
    // The emptied handle is what sends the next ShowBannerAd down the path that creates a new
    // view.
    bannerView.reset();
    if (bannerCountType() != BannerCountType::SingleBanner) {
        if (bannerView_2) bannerView_2->Destroy();
        bannerView_2.reset();
    }
    if (ShowAdsController* ads = ShowAdsController::Instance()) ads->DestroyBlackBarBannerCanvas();
}
