/*
 * Once a second it shows or hides the HUD panel and refreshes its text and bar from two
 * singletons, taking the switches and the delay from ShowAdsController and the elapsed time from
 * ShowAdsPeriodicallyGamePlay.
 */
#include "services/NextAdTimerUIController.hpp"

#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "services/ShowAdsController.hpp"
#include "services/ShowAdsPeriodicallyGamePlay.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(NextAdTimerUIController) {
    using N = NextAdTimerUIController;
    r.Field("adTimerPanel", &N::adTimerPanel);
    r.Field("fillerBar", &N::fillerBar);
    r.Field("secondsValueText", &N::secondsValueText);
}

// The cast drops the fraction before 3 is added: with a delay of 60 and 12.4 elapsed, 47.6 becomes
// 47 and the result is 50. Long past the delay it turns negative, which Update clamps to 0.
int NextAdTimerUIController::RemainingTimeToShowAd() {
    ShowAdsController* ads = ShowAdsController::Instance();
    ShowAdsPeriodicallyGamePlay* timer = ShowAdsPeriodicallyGamePlay::Instance();
    if (!ads || !timer) return 0;
    return static_cast<int>(ads->inGameAdsDelayTime - timer->timeCounterToShowAd) + 3;
}

void NextAdTimerUIController::Update() {
    // MoveTowards stops at 0, and waitTime begins at 0, so the first Update refreshes at once.
    waitTime = engine::Mathf::MoveTowards(waitTime, 0.f, engine::Time::deltaTime());
    if (waitTime > 0) return;
    waitTime = 1;
    ShowAdsController* ads = ShowAdsController::Instance();
    ShowAdsPeriodicallyGamePlay* timer = ShowAdsPeriodicallyGamePlay::Instance();
    engine::GameObject* panel = adTimerPanel.get();
    if (ads && timer && ads->showInterstitialAdsFlag && ads->doShowInGameAds) {
        if (panel && !panel->activeSelf()) panel->SetActive(true);
        if (engine::Text* t = secondsValueText.get())
            t->SetText(std::to_string(std::clamp(RemainingTimeToShowAd(), 0, 500)) + " SEC");
        // A delay of 0 or less gives a full bar instead of a division by it.
        if (engine::Image* bar = fillerBar.get())
            bar->SetFillAmount(ads->inGameAdsDelayTime > 0
                                   ? std::clamp(timer->timeCounterToShowAd / ads->inGameAdsDelayTime, 0.f, 1.f)
                                   : 1.f);
    } else if (panel && panel->activeSelf()) {
        panel->SetActive(false);
    }
}

