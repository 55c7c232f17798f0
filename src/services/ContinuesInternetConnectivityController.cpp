/*
 * Polls the platform's reachability and freezes the game behind a panel while there is no network.
 * Update does the timing and compares reachability with whether the panel is showing, so the panel
 * itself is the state that decides between PauseTimeScale and ResumeTimeScale. The two work as a
 * pair: the first saves the time scale and the pause flag which the second restores.
 */
#include "services/ContinuesInternetConnectivityController.hpp"

#include "core/base/GameStateController.hpp"
#include "core/base/TimeManager.hpp"
#include "engine/Network.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "services/ShowAdsController.hpp"

SKY_DEFINE_COMPONENT(ContinuesInternetConnectivityController) {
    using C = ContinuesInternetConnectivityController;
    Singleton<C>::ReflectSingleton(r);
    r.Field("waitTimeToCheck", &C::waitTimeToCheck);
    r.Field("internetConnectivityCanvas", &C::internetConnectivityCanvas);
    r.Field("internetConnectivityCanvasTemplate", &C::internetConnectivityCanvasTemplate);
    r.Method("PauseTimeScale", &C::PauseTimeScale);
    r.Method("ResumeTimeScale", &C::ResumeTimeScale);
}

void ContinuesInternetConnectivityController::Start() {
    // A panel set in the scene takes precedence over the template.
    if (!internetConnectivityCanvas && !internetConnectivityCanvasTemplate.name.empty()) {
        if (engine::GameObject* made = engine::Assets::Instantiate(internetConnectivityCanvasTemplate.name)) {
            // Hidden straight away because an active panel would count as the offline state in
            // PanelShown.
            made->SetActive(false);
            // The panel has to survive scene changes, since this reference is filled only at
            // start.
            engine::DontDestroyOnLoad(made);
            internetConnectivityCanvas = made;
        }
    }
}

bool ContinuesInternetConnectivityController::IsInternetAvailable() const {
    return engine::Network::internetReachability() != engine::Network::NetworkReachability::NotReachable;
}

bool ContinuesInternetConnectivityController::PanelShown() const {
    engine::GameObject* panel = internetConnectivityCanvas.get();
    return panel && panel->activeSelf();
}

void ContinuesInternetConnectivityController::Update() {
    // The step length, not the frame time: counted while time stands still too.
    const float step = engine::Time::fixedDeltaTime();
    timeCounter += step;
    // 250 steps of 0.02 add up to a hair under 5 in floats: a hundredth of a step is close enough.
    if (timeCounter < waitTimeToCheck - step * 0.01f) return;
    timeCounter = 0;
    const bool reachable = IsInternetAvailable();
    // Acting only when the two disagree makes each change run once. A repeated pause would save
    // the frozen scale over the one to restore.
    if (reachable && PanelShown()) ResumeTimeScale();
    else if (!reachable && !PanelShown()) PauseTimeScale();
}

void ContinuesInternetConnectivityController::PauseTimeScale() {
    // Read before PauseFor, which stops time; afterwards the scale to return to would be lost.
    lastTimeScale = engine::Time::timeScale();
    GameStateController* state = GameStateController::Instance();
    if (state) {
        // The flag may already be true because of another screen, so its old value is kept instead
        // of assuming false.
        lastTimeScaleBool = state->IsTimeScalePaused;
        state->IsTimeScalePaused = true;
    }
    TimeManager::PauseFor("offline");
    if (engine::GameObject* panel = internetConnectivityCanvas.get()) panel->SetActive(true);
    engine::Report::Note("offline panel shown", {{"lastTimeScale", lastTimeScale}, {"IsTimeScalePaused", lastTimeScaleBool}});
}

void ContinuesInternetConnectivityController::ResumeTimeScale() {
    // The "offline" pause has to be released first, or AnyPause below would still count it.
    TimeManager::ResumeFrom("offline");
    // Another screen's pause stays; otherwise the scale from before, slow motion included.
    if (!TimeManager::AnyPause()) engine::Time::SetTimeScale(lastTimeScale);
    if (GameStateController* state = GameStateController::Instance()) state->IsTimeScalePaused = lastTimeScaleBool;
    if (engine::GameObject* panel = internetConnectivityCanvas.get()) panel->SetActive(false);
    engine::Report::Note("offline panel hidden",
                         {{"timeScale", engine::Time::timeScale()}, {"IsTimeScalePaused", lastTimeScaleBool}});
    // Asked for last, once the time scale, the flag and the panel are restored.
    if (ShowAdsController* ads = ShowAdsController::Instance()) ads->ShowInterstitialAd(true, false);
}
