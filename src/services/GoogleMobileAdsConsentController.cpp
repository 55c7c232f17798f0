#include "services/GoogleMobileAdsConsentController.hpp"

SKY_DEFINE_COMPONENT(GoogleMobileAdsConsentController) {
    using G = GoogleMobileAdsConsentController;
    engine::RegisterEnum<ConsentStatus>({{"Unknown", ConsentStatus::Unknown},
                                         {"NotRequired", ConsentStatus::NotRequired},
                                         {"Required", ConsentStatus::Required},
                                         {"Obtained", ConsentStatus::Obtained}});
    Singleton<G>::ReflectSingleton(r);
    r.Field("consentStatus", &G::consentStatus);
    r.Field("userAccessValue", &G::userAccessValue);
}
