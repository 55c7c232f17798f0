/*
 * Decides whether an ad may be shown and which network gets the request. A full-screen request
 * passes the downloaded switches and the time gaps, then goes to the preferred network and, if
 * that has nothing ready, to the other. LevelPlayAdsController stamps last-shown times kept here
 * and reads isCurrentCallIsRewardedCall to tell a paying interstitial from an ordinary one.
 * Loading starts once, in InitialAdsCallForAllNetworks, when both networks and the switches are
 * ready. Overlay canvases are made at first use and then switched on and off, with show counters
 * guarding the delayed hides.
 */
#include "services/ShowAdsController.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/GameSignals.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Network.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "services/AdmobAdsController.hpp"
#include "services/LevelPlayAdsController.hpp"
#include "services/ShowAdsFlag_ServerDownload.hpp"

SKY_DEFINE_COMPONENT(ShowAdsController) {
    using S = ShowAdsController;
    engine::RegisterEnum<BannerCountType>(
        {{"SingleBanner", BannerCountType::SingleBanner}, {"DualBanner", BannerCountType::DualBanner}});
    Singleton<S>::ReflectSingleton(r);
    r.Field("showInterstitialAdsFlag", &S::showInterstitialAdsFlag);
    r.Field("showAppOpenAdsFlag", &S::showAppOpenAdsFlag);
    r.Field("showRewardedAdsFlag", &S::showRewardedAdsFlag);
    r.Field("showBannerAdsFlag", &S::showBannerAdsFlag);
    r.Field("showCustomNativeAdsFlag", &S::showCustomNativeAdsFlag);
    r.Field("doShowMediatedBanner", &S::doShowMediatedBanner);
    r.Field("doShowMediatedAppOpen", &S::doShowMediatedAppOpen);
    r.Field("doShowAppOpenAfterAd", &S::doShowAppOpenAfterAd);
    r.Field("doShowInGameAds", &S::doShowInGameAds);
    r.Field("inGameAdsDelayTime", &S::inGameAdsDelayTime);
    r.Field("isAdmobLimited", &S::isAdmobLimited);
    r.Field("doShowAdsOnVehiclePickup", &S::doShowAdsOnVehiclePickup);
    r.Field("interstitialAdDelayTime", &S::interstitialAdDelayTime);
    r.Field("rewardedAdDelayTime", &S::rewardedAdDelayTime);
    r.Field("lastTimeInterstitialAdCalled", &S::lastTimeInterstitialAdCalled);
    r.Field("lastTimeRewardedInterstitialAdCalled", &S::lastTimeRewardedInterstitialAdCalled);
    r.Field("lastTimeAppOpenAdCalled", &S::lastTimeAppOpenAdCalled);
    r.Field("bannerCountType", &S::bannerCountType);
    r.Field("waitTimeToCallAppOpenAfterHideBanner", &S::waitTimeToCallAppOpenAfterHideBanner);
    r.Field("blackBarBannerCanvasTemplate", &S::blackBarBannerCanvasTemplate);
    r.Field("blackAppOpenCanvasTemplate", &S::blackAppOpenCanvasTemplate);
    r.Field("rewardedAdNotAvailableCanvasTemplate", &S::rewardedAdNotAvailableCanvasTemplate);
    r.Field("rewardedAdNotAvailableSeconds", &S::rewardedAdNotAvailableSeconds);
    r.Method("LoadBannerAd", &S::LoadBannerAd);
    r.Method("ShowBannerAd", &S::ShowBannerAd);
    r.Method("HideBannerAd", &S::HideBannerAd);
    r.Method("DestroyBannerAd", &S::DestroyBannerAd);
    r.Method("HideBlackAppOpenCanvas", &S::HideBlackAppOpenCanvas);
    r.Method("HideRewardedAdNotAvailablePanel", &S::HideRewardedAdNotAvailablePanel);
}

namespace {
float Now() { return engine::Time::time(); }
AdmobAdsController* Direct() { return AdmobAdsController::Instance(); }
LevelPlayAdsController* Mediation() { return LevelPlayAdsController::Instance(); }

bool DirectInterstitial() {
    AdmobAdsController* d = Direct();
    if (!d || !d->IsInterstitialAdAvailable()) return false;
    d->ShowInterstitialAd();
    return true;
}
// True means that the network had an ad ready and was told to show it, not that the ad has opened.
// With nothing ready, the availability check may start a load for the next request.
bool MediationInterstitial() {
    LevelPlayAdsController* m = Mediation();
    if (!m || !m->IsInterstitialAdAvailable()) return false;
    m->ShowInterstitialAd();
    return true;
}
}  // namespace


void ShowAdsController::OnApplicationPause(bool paused) {
    AmbrelDebugExtensions::Log(std::string("IsAplicationPaused : ") + (paused ? "True" : "False"));
    // The kit's application-state notice: back in the foreground once loading has begun.
    if (appStateRegistered_ && !paused) OnAppStateChanged(true);
}

bool ShowAdsController::IsInternetAvailable() {
    return engine::Network::internetReachability() != engine::Network::NetworkReachability::NotReachable;
}

// The second network is asked only if the first shows nothing, so one request cannot open two ads.
bool ShowAdsController::TryInterstitials(bool doForceAdmobAd) {
    if (doForceAdmobAd) return DirectInterstitial() || MediationInterstitial();
    return MediationInterstitial() || DirectInterstitial();
}

// Ordinary requests fail silently, as the player did not ask for an ad. Requests that count as
// rewarded put up the not-available notice when there is no network, no permission by the switch
// or no ad.
void ShowAdsController::ShowInterstitialAd(bool doForceAdmobAd, bool doConsiderAsRewardedAd) {
    engine::Report::Note("interstitial requested", {{"forceAdmob", doForceAdmobAd}, {"rewarded", doConsiderAsRewardedAd}});
    const float now = Now();
    if (!doConsiderAsRewardedAd) {
        if (!showInterstitialAdsFlag) return;
        // The gap must be exceeded, not just reached: with a delay of 30 and the last ad at 100, a
        // request at 130 is refused and one at 130.1 passes. The next line applies the same delay
        // after an app-open ad.
        if (!(now > lastTimeInterstitialAdCalled + interstitialAdDelayTime)) return;
        if (!(now > lastTimeAppOpenAdCalled + interstitialAdDelayTime)) return;
        // Set before the networks are tried, because the mediation wrapper reads it while showing
        // and again when the ad opens, to choose the clock and to decide on payment.
        isCurrentCallIsRewardedCall = false;
        TryInterstitials(doForceAdmobAd);
        return;
    }
    if (!IsInternetAvailable() || !showRewardedAdsFlag) {
        ShowRewardedAdNotAvailablePanel();
        return;
    }
    // A request inside the rewarded gap ends without the notice, unlike in ShowRewardedAd.
    if (!(now > lastTimeRewardedInterstitialAdCalled + rewardedAdDelayTime)) return;
    isCurrentCallIsRewardedCall = true;
    if (!TryInterstitials(doForceAdmobAd)) ShowRewardedAdNotAvailablePanel();
}

// Tries real rewarded formats, not plain interstitials. Each way to fail, the gap included, ends
// at the notice and returns false; true means that a network was told to show, so the reward
// itself still depends on that network's events.
bool ShowAdsController::ShowRewardedAd(bool doForceAdmobAd) {
    engine::Report::Note("rewarded requested", {{"forceAdmob", doForceAdmobAd}});
    if (IsInternetAvailable() && showRewardedAdsFlag && Now() > lastTimeRewardedInterstitialAdCalled + rewardedAdDelayTime) {
        isCurrentCallIsRewardedCall = true;
        auto direct = [] {
            AdmobAdsController* d = Direct();
            if (!d || !d->IsRewardedInterstitialAdAvailable()) return false;
            d->ShowRewardedInterstitialAd();
            return true;
        };
        auto mediation = [] {
            LevelPlayAdsController* m = Mediation();
            if (!m || !m->IsRewardedAdAvailable()) return false;
            m->ShowRewardedAd();
            return true;
        };
        // The || stops at the first network that shows something; forceAdmob just swaps the order.
        if (doForceAdmobAd ? (direct() || mediation()) : (mediation() || direct())) return true;
    }
    ShowRewardedAdNotAvailablePanel();
    return false;
}

// Can be called as each condition comes true: until both networks and the switches are ready it
// returns without marking itself done, so the last call to arrive starts the loading. After that
// further calls do nothing.
void ShowAdsController::InitialAdsCallForAllNetworks() {
    if (isInitialAdsCallForAllNetworksAlreadyCalled) return;
    LevelPlayAdsController* mediation = Mediation();
    // isAdmobInitialized is optional, and an unset value counts as not initialised.
    if (!(AdmobAdsController::isAdmobInitialized.value_or(false) && mediation && mediation->isLevelPlayInitialized &&
          ShowAdsFlag_ServerDownload::dataDownloadedFromServerFlag))
        return;
    // From here on a return to the foreground may bring an app-open ad; OnApplicationPause ignores
    // it before.
    appStateRegistered_ = true;
    isInitialAdsCallForAllNetworksAlreadyCalled = true;
    engine::Report::Note("ad loading started", {{"banners", showBannerAdsFlag}, {"fullScreen", showInterstitialAdsFlag}});
    if (showBannerAdsFlag) LoadBannerAd();
    // This switch covers more than interstitials: when it is off, app-open and rewarded ads are
    // not loaded here either.
    if (!showInterstitialAdsFlag) return;
    if (showAppOpenAdsFlag) LoadAppOpenAd();
    if (AdmobAdsController* d = Direct()) d->IsInterstitialAdAvailable();
    if (showRewardedAdsFlag) {
        if (AdmobAdsController* d = Direct()) d->IsRewardedInterstitialAdAvailable();
        // The answer is dropped: the mediation's check is called because it starts a load when no
        // video is ready. It comes before InitializeAllAds, which then finds the rewarded side set
        // up and does not load it twice.
        mediation->IsRewardedAdAvailable();
    }
    mediation->InitializeAllAds();
}

void ShowAdsController::LoadBannerAd() {
    if (!showBannerAdsFlag) return;
    if (doShowMediatedBanner) {
        LevelPlayAdsController* m = Mediation();
        if (m && m->isLevelPlayInitialized) {
            m->RequestBannerAd();
            return;
        }
    } else {
        AdmobAdsController* d = Direct();
        if (d && AdmobAdsController::isAdmobInitialized.value_or(false)) {
            d->RequestBannerAd();
            return;
        }
    }
    // Reached when the chosen network is missing or not initialised. Counting from 0, the retries
    // come after 5, 10 and 15 s, and a fourth miss schedules nothing more.
    if (bannerLoadCount <= 2) {
        ++bannerLoadCount;
        Invoke("LoadBannerAd", 5.f * static_cast<float>(bannerLoadCount));
    }
}

void ShowAdsController::ShowBannerAd() {
    if (!showBannerAdsFlag) return;
    if (doShowMediatedBanner) {
        if (LevelPlayAdsController* m = Mediation()) m->ShowBannerAd();
    } else if (AdmobAdsController* d = Direct()) {
        d->ShowBannerAd();
    }
}

// Does not test showBannerAdsFlag, unlike ShowBannerAd, so a banner can still be taken down after
// the switch has gone off.
void ShowAdsController::HideBannerAd() {
    if (doShowMediatedBanner) {
        if (LevelPlayAdsController* m = Mediation()) m->HideBannerAd();
    } else if (AdmobAdsController* d = Direct()) {
        d->HideBannerAd();
    }
}

void ShowAdsController::DestroyBannerAd() {
    if (doShowMediatedBanner) {
        if (LevelPlayAdsController* m = Mediation()) m->DestroyBannerAd();
    } else if (AdmobAdsController* d = Direct()) {
        d->DestroyBannerAd();
    }
}

void ShowAdsController::LoadAppOpenAd() {
    if (AdmobAdsController* d = Direct()) d->LoadAppOpenAd();
}

// Shows an ad just when one is ready and starts no load itself. The loading screen is skipped
// after the ad has been requested, so a refused request leaves it alone.
void ShowAdsController::ShowAppOpenAd() {
    if (!IsInternetAvailable() || !showInterstitialAdsFlag || !showAppOpenAdsFlag) return;
    const float now = Now();
    // A fixed 5 seconds after any full-screen ad, whatever the configured gaps say.
    if (now < lastTimeAppOpenAdCalled + 5 || now < lastTimeInterstitialAdCalled + 5 ||
        now < lastTimeRewardedInterstitialAdCalled + 5)
        return;
    AdmobAdsController* d = Direct();
    if (!d || !d->IsAppOpenReadyToShow()) return;
    d->ShowAppOpenAd();
    SkipLoadingScreen();
}

void ShowAdsController::OnAppStateChanged(bool foreground) {
    if (foreground && showAppOpenAdsFlag) ShowAppOpenAd();
}

void ShowAdsController::SkipLoadingScreen() { GameSignals::LoadingScreenSkipRequested().Invoke(); }

// ---------------------------------------------------------------- overlay canvases

void ShowAdsController::ShowCanvas(engine::Ref<engine::GameObject>& instance, const engine::TemplateRef& templ,
                                   const char* name) {
    // The canvas is built at the first show and reused afterwards. Without a template name the
    // show is skipped with a warning logged once per canvas name, so a missing overlay does not
    // stop the ad flow.
    if (!instance) {
        if (templ.name.empty()) {
            engine::Log::WarningOnce(std::string("ad-canvas:") + name, std::string("the ad manager has no ") + name + " template");
            return;
        }
        engine::GameObject* made = engine::Assets::Instantiate(templ.name);
        if (!made) return;
        // Kept through scene changes, since the stored reference is reused by later shows.
        engine::DontDestroyOnLoad(made);
        instance = made;
    }
    instance->SetActive(true);
}

void ShowAdsController::HideCanvas(engine::Ref<engine::GameObject>& instance) {
    if (engine::GameObject* go = instance.get()) go->SetActive(false);
}

void ShowAdsController::DestroyCanvas(engine::Ref<engine::GameObject>& instance) {
    if (engine::GameObject* go = instance.get()) engine::Destroy(go);
    // Cleared so that the next show builds a new canvas.
    instance = nullptr;
}

// An object on its way to destruction counts as hidden, even if its active flag is still set.
bool ShowAdsController::IsShown(const engine::Ref<engine::GameObject>& canvas) const {
    engine::GameObject* go = canvas.get();
    return go && !go->IsDestroying() && go->activeSelf();
}

void ShowAdsController::ShowBlackBarBannerCanvas() { ShowCanvas(blackBarBannerCanvas, blackBarBannerCanvasTemplate, "black bar canvas"); }
void ShowAdsController::HideBlackBarBannerCanvas() { HideCanvas(blackBarBannerCanvas); }
void ShowAdsController::DestroyBlackBarBannerCanvas() { DestroyCanvas(blackBarBannerCanvas); }

void ShowAdsController::ShowBlackAppOpenCanvas() {
    // Counted before showing, so a hide still waiting from an earlier show sees a different
    // number.
    ++appOpenShows_;
    ShowCanvas(blackAppOpenCanvas, blackAppOpenCanvasTemplate, "black app-open canvas");
}
void ShowAdsController::HideBlackAppOpenCanvas() { HideCanvas(blackAppOpenCanvas); }
void ShowAdsController::DestroyBlackAppOpenCanvas() { DestroyCanvas(blackAppOpenCanvas); }

// Passes the current show number along. If show 1 asks for a hide in 2 s and show 2 comes after 1
// s, the hide wakes with 1 against 2 and leaves the canvas up.
void ShowAdsController::HideBlackAppOpenCanvasAfter(float seconds) {
    StartCoroutine(HideAppOpenAfter(seconds, appOpenShows_));
}

engine::Routine ShowAdsController::HideAppOpenAfter(float seconds, uint64_t shownAt) {
    co_await engine::WaitForSecondsRealtime(seconds);
    // A later app-open ad keeps its own canvas up.
    if (shownAt == appOpenShows_) HideBlackAppOpenCanvas();
}

// Each call restarts the display time: at 3 s, a notice shown at 10 and again at 12 ignores the
// hide due at 13 and goes at 15.
void ShowAdsController::ShowRewardedAdNotAvailablePanel() {
    ++notAvailableShows_;
    engine::Report::Note("ad not available shown", engine::Json::object());
    ShowCanvas(rewardedAdNotAvailableCanvas, rewardedAdNotAvailableCanvasTemplate, "ad-not-available canvas");
    // Real time: the notice also goes when it was asked for from a frozen menu.
    StartCoroutine(HideNotAvailableAfter(rewardedAdNotAvailableSeconds, notAvailableShows_));
}

engine::Routine ShowAdsController::HideNotAvailableAfter(float seconds, uint64_t shownAt) {
    co_await engine::WaitForSecondsRealtime(seconds);
    if (shownAt == notAvailableShows_) HideRewardedAdNotAvailablePanel();
}

void ShowAdsController::HideRewardedAdNotAvailablePanel() {
    // Asked before hiding, so the note is written only when the notice was really up, not when a
    // hide finds it already closed.
    if (IsShown(rewardedAdNotAvailableCanvas)) engine::Report::Note("ad not available hidden", engine::Json::object());
    HideCanvas(rewardedAdNotAvailableCanvas);
}
void ShowAdsController::DestroyRewardedAdNotAvailablePanel() { DestroyCanvas(rewardedAdNotAvailableCanvas); }
