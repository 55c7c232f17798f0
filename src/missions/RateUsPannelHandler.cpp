/*
 * Takes the player from choosing stars to the store page or an interstitial. A star click records
 * the choice and reveals the buttons; confirming shows the thank-you window and leaves the ending
 * to a delayed callback, which runs at once if no coroutine host exists. The choice lives in
 * givenStars, which is cleared when the panel is enabled and again on every way out.
 */
#include "missions/RateUsPannelHandler.hpp"

#include "core/base/CoroutineExtensions.hpp"
#include "core/save/PlayerPrefsHandlerExtensions.hpp"
#include "core/settings/GameSettings.hpp"
#include "engine/GameObject.hpp"
#include "engine/Links.hpp"
#include "engine/Report.hpp"
#include "services/ShowAdsController.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(RateUsPannelHandler) {
    using R = RateUsPannelHandler;
    r.Field("isDropDownRateUsPannel", &R::isDropDownRateUsPannel);
    r.Field("stars", &R::stars);
    r.Field("rateUsButton", &R::rateUsButton);
    r.Field("notNowButton", &R::notNowButton);
    r.Field("thanksToRateUsWindow", &R::thanksToRateUsWindow);
    r.Field("givenStars", &R::givenStars);
    r.Method("StarClicked", &R::StarClicked);
    r.Method("RateUsButtonClicked", &R::RateUsButtonClicked);
    r.Method("NotNowButtonClicked", &R::NotNowButtonClicked);
    r.Method("AfterRateUsContinued", &R::AfterRateUsContinued);
    r.Method("AfterRateUsNotContinued", &R::AfterRateUsNotContinued);
    r.Method("ResetRateUsData", &R::ResetRateUsData);
}

bool RateUsPannelHandler::IsUserRated() { return PlayerPrefsHandlerExtensions::GetBool("IsUserRated"); }
void RateUsPannelHandler::SetIsUserRated(bool rated) { PlayerPrefsHandlerExtensions::SetBool("IsUserRated", rated); }

namespace {
// An unset reference is skipped, so callers can pass optional objects without checking them.
void Show(const engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* o = object.get()) o->SetActive(on);
}
}  // namespace

void RateUsPannelHandler::OnEnable() { ResetRateUsData(); }

void RateUsPannelHandler::ResetRateUsData() {
    Show(rateUsButton, false);
    Show(notNowButton, false);
    givenStars = 0;
    for (const GameObjectRef& star : stars) Show(star, false);
}

void RateUsPannelHandler::StarClicked(int star) {
    // Out-of-range numbers are pulled in: 0 counts as 1 and 9 as 5. With 3 chosen, indices 0 to 2
    // are lit and the rest switched off, so a lower second choice also works.
    givenStars = std::clamp(star, 1, 5);
    for (size_t i = 0; i < stars.size(); ++i) Show(stars[i], static_cast<int>(i) < givenStars);
    Show(rateUsButton, true);
    Show(notNowButton, true);
    engine::Report::Note("rate us stars", {{"stars", givenStars}});
}

void RateUsPannelHandler::RateUsButtonClicked() {
    if (givenStars < 1) return;  // the button only shows once a star is chosen
    Show(thanksToRateUsWindow, true);
    // A rating below four leaves the saved flag as it was, so an earlier true is not taken back.
    const bool liked = givenStars >= 4;
    if (liked) SetIsUserRated(true);
    engine::Report::Note("rate us confirmed", {{"stars", givenStars}, {"rated", IsUserRated()}});
    // The panel may be gone when the wait ends, so the callback goes through a reference and
    // checks it. The outcome is captured by value because givenStars can be reset or changed
    // meanwhile.
    engine::Ref<RateUsPannelHandler> self(this);
    auto end = [self, liked] {
        if (RateUsPannelHandler* panel = self.get()) liked ? panel->AfterRateUsContinued() : panel->AfterRateUsNotContinued();
    };
    // Real time, so the thank-you ends while the game is paused too.
    if (CoroutineExtensions* host = CoroutineExtensions::Instance()) host->ReturnEventAfterTime_RealTime(kThanksTime, end);
    else end();
}

void RateUsPannelHandler::HidePopUp() {
    if (isDropDownRateUsPannel) gameObject()->SetActive(false);
}

void RateUsPannelHandler::RequestInterstitial() {
    if (ShowAdsController* ads = ShowAdsController::Instance()) ads->ShowInterstitialAd(true, false);
}

void RateUsPannelHandler::AfterRateUsContinued() {
    Show(thanksToRateUsWindow, false);
    HidePopUp();
    const GameSettings* settings = GameSettings::Load();
    // Stands in when no settings can be loaded, so the link and its allow list then come from the
    // default values.
    const GameSettings defaults;
    const GameSettings& s = settings ? *settings : defaults;
    const bool opened = engine::Links::Open(s.storePageLink, s.linkAllowList);
    engine::Report::Note("store page opened", {{"link", s.storePageLink}, {"started", opened}});
    ResetRateUsData();
}

void RateUsPannelHandler::AfterRateUsNotContinued() {
    Show(thanksToRateUsWindow, false);
    ResetRateUsData();
    HidePopUp();
    RequestInterstitial();
}

void RateUsPannelHandler::NotNowButtonClicked() {
    Show(thanksToRateUsWindow, false);
    HidePopUp();
    ResetRateUsData();
    engine::Report::Note("rate us not now");
    RequestInterstitial();
}
