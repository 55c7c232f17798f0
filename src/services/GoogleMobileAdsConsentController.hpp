#pragma once
// The ad consent. The kit's consent form is the game's own start-up question: the player's stored
// answer decides what the ad kits are given, and a "no" means plain ads only (every request and the
// mediation kit ask for non-personalised ads); without an answer no ads are requested.
#include "core/base/Singleton.hpp"
#include "services/AdKit.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

class GoogleMobileAdsConsentController : public Singleton<GoogleMobileAdsConsentController> {
    SKY_COMPONENT(GoogleMobileAdsConsentController, Singleton<GoogleMobileAdsConsentController>)
public:
    // What the consent flow last answered.
    ConsentStatus consentStatus = ConsentStatus::Unknown;

    // The player's answer on the start-up screen, for the ad networks: 1 yes, 0 no, -1 none yet.
    int userAccessValue = -1;
    void SetUserAccessValue(int value) { userAccessValue = value; }

    // The direct network's kit, whose consent information this gathers (set by its wrapper).
    std::shared_ptr<adkit::IDirectAdKit> kit;

    // Ads may be requested: consent obtained or not required.
    bool CanRequestAds() const {
        return consentStatus == ConsentStatus::Obtained || consentStatus == ConsentStatus::NotRequired;
    }
    // The player said yes to ads chosen for them; without an answer, no.
    bool PersonalizedAdsAllowed() const { return StoredAnswer() == 1; }
    // The stored answer: this run's, else the saved one ("ConsentValue" once "IsConsentSetted"); -1 none.
    int StoredAnswer() const;

    // Asks the kit to update its consent information and, when needed, shows its form; `done`
    // gets an error text, or nothing on success, on the main thread.
    void GatherConsent(std::function<void(std::optional<std::string>)> done);
    void ShowPrivacyOptionsForm(std::function<void(std::optional<std::string>)> done);
    void ResetConsentInformation();

private:
    void UpdateErrorPopup(const std::optional<std::string>&) {}
    void ReadKitStatus();
};
