#include "services/ShowAdsController.hpp"

#include "engine/Network.hpp"
#include "engine/Report.hpp"

SKY_DEFINE_COMPONENT(ShowAdsController) {
    using S = ShowAdsController;
    Singleton<S>::ReflectSingleton(r);
    r.Field("isAdmobLimited", &S::isAdmobLimited);
    r.Field("lastTimeInterstitialAdCalled", &S::lastTimeInterstitialAdCalled);
    r.Field("interstitialAdDelayTime", &S::interstitialAdDelayTime);
    r.Field("doShowAdsOnVehiclePickup", &S::doShowAdsOnVehiclePickup);
}

void ShowAdsController::ShowInterstitialAd(bool doForceAdmobAd, bool doConsiderAsRewardedAd) {
    engine::Report::Note("interstitial requested", {{"forceAdmob", doForceAdmobAd}, {"rewarded", doConsiderAsRewardedAd}});
}

bool ShowAdsController::IsInternetAvailable() {
    return engine::Network::internetReachability() != engine::Network::NetworkReachability::NotReachable;
}
