// The ad rules and the consent flow answer what the core floor asks of them.
#include "core/base/GameSignals.hpp"
#include "services/GoogleMobileAdsConsentController.hpp"
#include "services/ShowAdsController.hpp"

namespace {
// Initialising this constant is what adds the listeners; its value is not used.
const bool connected = [] {
    GameSignals::InterstitialRequested().AddListener([](bool doForceAdmobAd, bool doConsiderAsRewardedAd) {
        if (ShowAdsController* ads = ShowAdsController::Instance())
            ads->ShowInterstitialAd(doForceAdmobAd, doConsiderAsRewardedAd);
    });
    // Without an ad controller the answer keeps the value the asker put in.
    GameSignals::VehiclePickupAdsSwitchAsked().AddListener([](bool& answer) {
        if (ShowAdsController* ads = ShowAdsController::Instance()) answer = ads->doShowAdsOnVehiclePickup;
    });
    GameSignals::AdsConsentAsked().AddListener([](bool& answer) {
        GoogleMobileAdsConsentController* consent = GoogleMobileAdsConsentController::Instance();
        // Written in either case: without a consent controller the answer becomes false.
        answer = consent && consent->CanRequestAds();
    });
    return true;
}();
}  // namespace
