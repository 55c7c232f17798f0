/*
 * Passes ad requests from a scene object on to ShowAdsController, on enabling or by a direct call.
 * With both enable flags set, the static ad is asked for first. Without a controller no ad is
 * requested.
 */
#include "services/AdCaller.hpp"

#include "core/save/Data_Container.hpp"
#include "engine/Network.hpp"
#include "services/ShowAdsController.hpp"

SKY_DEFINE_COMPONENT(AdCaller) {
    using A = AdCaller;
    r.Field("doForceToPlayAdmobAd", &A::doForceToPlayAdmobAd);
    r.Field("doShowStaticAdOnEnable", &A::doShowStaticAdOnEnable);
    r.Field("doShowRewardedAdOnEnable", &A::doShowRewardedAdOnEnable);
    r.Field("currentRewardedAdId", &A::currentRewardedAdId);
    r.Method("ShowRewardedAd", &A::ShowRewardedAd);
}

void AdCaller::OnEnable() {
    if (doShowStaticAdOnEnable) ShowStaticAd(false);
    if (doShowRewardedAdOnEnable) ShowRewardedAd();
}

void AdCaller::ShowStaticAd(bool doConsiderAsRewardedAd) {
    // Stored before the request, so the id is in place for whatever the controller starts. A plain
    // static ad leaves the last id as it was.
    if (doConsiderAsRewardedAd) Data_Container::currentRewardedAdId = currentRewardedAdId;
    if (ShowAdsController* ads = ShowAdsController::Instance()) ads->ShowInterstitialAd(doForceToPlayAdmobAd, doConsiderAsRewardedAd);
}

void AdCaller::ShowRewardedAd() {
    Data_Container::currentRewardedAdId = currentRewardedAdId;
    if (ShowAdsController* ads = ShowAdsController::Instance()) ads->ShowRewardedAd(doForceToPlayAdmobAd);
}

bool AdCaller::IsInternetAvailable() const {
    return engine::Network::internetReachability() != engine::Network::NetworkReachability::NotReachable;
}
