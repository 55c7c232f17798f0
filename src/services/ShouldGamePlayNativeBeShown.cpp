/*
 * Sets the promotion panel's visibility from the downloaded switch each time this is enabled, and
 * lets a button hide it until the next enabling.
 */
#include "services/ShouldGamePlayNativeBeShown.hpp"

#include "engine/Report.hpp"
#include "services/ShowAdsController.hpp"

SKY_DEFINE_COMPONENT(ShouldGamePlayNativeBeShown) {
    using S = ShouldGamePlayNativeBeShown;
    r.Field("customGamePlayNativePanel", &S::customGamePlayNativePanel);
    r.Method("HideIcons", &S::HideIcons);
}

void ShouldGamePlayNativeBeShown::OnEnable() {
    ShowAdsController* ads = ShowAdsController::HasInstance() ? ShowAdsController::Instance() : nullptr;
    // No ad controller counts as switched off. The switch is read just here, so a later change
    // shows at the next enabling.
    const bool show = ads && ads->showCustomNativeAdsFlag;
    if (engine::GameObject* panel = customGamePlayNativePanel.get()) panel->SetActive(show);
}

void ShouldGamePlayNativeBeShown::HideIcons() {
    if (engine::GameObject* panel = customGamePlayNativePanel.get()) panel->SetActive(false);
    engine::Report::Note("promotion panel hidden", {});
}
