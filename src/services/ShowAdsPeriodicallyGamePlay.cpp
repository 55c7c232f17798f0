/*
 * Interrupts play with an interstitial after a short on-screen countdown. Update adds up game
 * time; once the gap is long enough and an ad is loaded, it shows the counter canvas, pauses the
 * game if so configured and starts CounterCoroutine. The coroutine counts down, hides the canvas,
 * resumes the game and asks ShowAdsController for the ad. While counting_ is set, Update starts no
 * second countdown.
 */
#include "services/ShowAdsPeriodicallyGamePlay.hpp"

#include "core/base/GameStateController.hpp"
#include "core/base/TimeManager.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Network.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "services/AdmobAdsController.hpp"
#include "services/LevelPlayAdsController.hpp"
#include "services/ShowAdsController.hpp"

#include <algorithm>
#include <cmath>

SKY_DEFINE_COMPONENT(ShowAdsPeriodicallyGamePlay) {
    using S = ShowAdsPeriodicallyGamePlay;
    Singleton<S>::ReflectSingleton(r);
    r.Field("timeCounterToShowAd", &S::timeCounterToShowAd);
    r.Field("doPauseTimeScale", &S::doPauseTimeScale);
    r.Field("fullScreenCounterCanvasTemplate", &S::fullScreenCounterCanvasTemplate);
    r.Field("bottomCounterCanvasTemplate", &S::bottomCounterCanvasTemplate);
    r.Field("blackAdsCanvasTemplate", &S::blackAdsCanvasTemplate);
    r.Field("timeCounterTextComponent", &S::timeCounterTextComponent);
}

namespace {
bool Online() {
    return engine::Network::internetReachability() != engine::Network::NetworkReachability::NotReachable;
}

// The canvas is made on first use and kept across scene loads, so later calls only switch it on.
// With no template name, or when Instantiate gives nothing, instance stays empty and nothing is
// shown.
void ShowInstance(engine::Ref<engine::GameObject>& instance, const engine::TemplateRef& templ) {
    if (!instance && !templ.name.empty()) {
        if (engine::GameObject* made = engine::Assets::Instantiate(templ.name)) {
            engine::DontDestroyOnLoad(made);
            instance = made;
        }
    }
    if (engine::GameObject* go = instance.get()) go->SetActive(true);
}
void HideInstance(engine::Ref<engine::GameObject>& instance) {
    if (engine::GameObject* go = instance.get()) go->SetActive(false);
}
void DestroyInstance(engine::Ref<engine::GameObject>& instance) {
    if (engine::GameObject* go = instance.get()) engine::Destroy(go);
    instance = nullptr;
}
}  // namespace

// ---------------------------------------------------------------- the in-play ad timer

bool ShowAdsPeriodicallyGamePlay::IsInterstitialAdAvailable() {
    ShowAdsController* ads = ShowAdsController::Instance();
    AdmobAdsController* direct = AdmobAdsController::Instance();
    LevelPlayAdsController* mediation = LevelPlayAdsController::Instance();
    if (!ads || !direct || !mediation || !ads->showInterstitialAdsFlag) return false;
    const float now = engine::Time::time();
    // The comparison is strict: with the last ad at 100 and a delay of 10, 110 is still too early.
    // The initial -30 gives -20, so a first ad passes at time 0.
    if (!(now > ads->lastTimeInterstitialAdCalled + ads->interstitialAdDelayTime)) return false;
    if (!(now > ads->lastTimeAppOpenAdCalled + ads->interstitialAdDelayTime)) return false;
    if (ads->isAdmobLimited) return mediation->IsInterstitialAdAvailable() || direct->IsInterstitialLoaded();
    return direct->IsInterstitialLoaded() || mediation->IsInterstitialAdAvailable();
}

void ShowAdsPeriodicallyGamePlay::Update() {
    ShowAdsController* ads = ShowAdsController::Instance();
    if (!ads || !Online() || !ads->doShowInGameAds) return;
    timeCounterToShowAd += engine::Time::deltaTime();
    if (counting_) return;
    if (!(timeCounterToShowAd > ads->inGameAdsDelayTime)) return;
    // An interstitial from another placement also holds this one back: with a delay of 120 and one
    // 50 seconds ago, 70 more must pass. These returns leave the counter as it is, so a missing ad
    // is looked for again on the next frame.
    if (!(engine::Time::time() > ads->lastTimeInterstitialAdCalled + ads->inGameAdsDelayTime)) return;
    if (!IsInterstitialAdAvailable()) return;
    timeCounterToShowAd = 0;
    ShowBlackCounterCanvas();
    if (doPauseTimeScale) PauseTimeScale();
    StartCoroutine(CounterCoroutine());
}

void ShowAdsPeriodicallyGamePlay::OnDisable() {
    // A countdown cut short must not leave the game frozen.
    if (counting_) {
        counting_ = false;
        HideBlackCounterCanvas();
        ResumeTimeScale();
    }
}

std::string ShowAdsPeriodicallyGamePlay::CounterText(int n) const {
    if (doPauseTimeScale) return "Ad. Will Show in <color=\"red\">" + std::to_string(n) + "</color> Sec...";
    return "Ad.Loading. \nAd. Will Show in <color=\"red\">" + std::to_string(n) + "</color> Seconds";
}

engine::Routine ShowAdsPeriodicallyGamePlay::CounterCoroutine() {
    counting_ = true;
    int count = 2;
    if (!timeCounterTextComponent)
        if (engine::GameObject* canvas = blackCounterCanvas.get())
            timeCounterTextComponent = canvas->GetComponentInChildren<engine::Text>(true);
    if (engine::Text* t = timeCounterTextComponent.get()) t->SetText(CounterText(count));
    engine::Report::Note("ad countdown", {{"count", count}});
    // Real seconds, because the countdown may have paused game time. The two waits make 1.2 + 1.3
    // = 2.5 seconds, showing 2 and then 1.
    co_await engine::WaitForSecondsRealtime(1.2f);
    --count;
    if (engine::Text* t = timeCounterTextComponent.get()) t->SetText(CounterText(count));
    engine::Report::Note("ad countdown", {{"count", count}});
    co_await engine::WaitForSecondsRealtime(1.3f);
    ShowBlackAdsCanvas();
    HideBlackCounterCanvas();
    HideBlackAdsCanvas();
    // The pause ends before the ad is asked for, so this countdown does not keep the game frozen
    // if no ad shows.
    if (doPauseTimeScale) ResumeTimeScale();
    counting_ = false;
    // The network order is read only now, so a switch that changes during the countdown still
    // counts.
    if (ShowAdsController* ads = ShowAdsController::Instance())
        ads->ShowInterstitialAd(!ads->isAdmobLimited, false);
}

void ShowAdsPeriodicallyGamePlay::ShowBlackCounterCanvas() {
    // The template matters only when no instance exists. After doPauseTimeScale changes, the old
    // canvas stays in use until DestroyBlackCounterCanvas removes it.
    ShowInstance(blackCounterCanvas, doPauseTimeScale ? fullScreenCounterCanvasTemplate : bottomCounterCanvasTemplate);
}
void ShowAdsPeriodicallyGamePlay::HideBlackCounterCanvas() { HideInstance(blackCounterCanvas); }
void ShowAdsPeriodicallyGamePlay::DestroyBlackCounterCanvas() { DestroyInstance(blackCounterCanvas); }
void ShowAdsPeriodicallyGamePlay::ShowBlackAdsCanvas() { ShowInstance(blackAdsCanvas, blackAdsCanvasTemplate); }
void ShowAdsPeriodicallyGamePlay::HideBlackAdsCanvas() { HideInstance(blackAdsCanvas); }
void ShowAdsPeriodicallyGamePlay::DestroyBlackAdsCanvas() { DestroyInstance(blackAdsCanvas); }

void ShowAdsPeriodicallyGamePlay::PauseTimeScale() { TimeManager::PauseFor(kPauseReason); }
void ShowAdsPeriodicallyGamePlay::ResumeTimeScale() { TimeManager::ResumeFrom(kPauseReason); }
