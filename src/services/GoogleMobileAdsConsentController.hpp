#pragma once
// The ad consent. Gathering it comes with the ad services; for now it holds the answer that
// the routine host waits for.
#include "core/base/Singleton.hpp"

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

class GoogleMobileAdsConsentController : public Singleton<GoogleMobileAdsConsentController> {
    SKY_COMPONENT(GoogleMobileAdsConsentController, Singleton<GoogleMobileAdsConsentController>)
public:
    // What the consent flow last answered.
    ConsentStatus consentStatus = ConsentStatus::Unknown;

    // The player's answer on the start-up screen, for the ad networks: 1 yes, 0 no, -1 none yet.
    int userAccessValue = -1;
    void SetUserAccessValue(int value) { userAccessValue = value; }

    // Ads may be requested: consent obtained or not required.
    bool CanRequestAds() const {
        return consentStatus == ConsentStatus::Obtained || consentStatus == ConsentStatus::NotRequired;
    }
};
