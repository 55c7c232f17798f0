#include "services/ShowAdsController.hpp"

SKY_DEFINE_COMPONENT(ShowAdsController) {
    using S = ShowAdsController;
    Singleton<S>::ReflectSingleton(r);
    r.Field("isAdmobLimited", &S::isAdmobLimited);
    r.Field("lastTimeInterstitialAdCalled", &S::lastTimeInterstitialAdCalled);
    r.Field("interstitialAdDelayTime", &S::interstitialAdDelayTime);
    r.Field("doShowAdsOnVehiclePickup", &S::doShowAdsOnVehiclePickup);
}
