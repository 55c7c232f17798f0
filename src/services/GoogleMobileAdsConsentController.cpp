/*
 * Runs the ad kit's consent flow with the player's stored answer and keeps the resulting status.
 * GatherConsent hands over the answer, asks for a status update and shows the form only if ads
 * still may not be requested. Kit callbacks go through OnMain, which moves them to the main thread
 * and drops them if the controller is gone. CanRequestAds reads the kit's status, while
 * PersonalizedAdsAllowed reads the player's answer, so the two can differ.
 */
#include "services/GoogleMobileAdsConsentController.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/PrefStore.hpp"
#include "services/AdmobAdsController.hpp"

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

namespace {
using Done = std::function<void(std::optional<std::string>)>;

// Whether the controller still exists is tested when the queued task runs, not when it is queued.
// If it is gone, fn is skipped, and with it the caller's done.
void OnMain(const engine::Ref<GoogleMobileAdsConsentController>& self,
            std::function<void(GoogleMobileAdsConsentController&)> fn) {
    engine::MainThreadQueue::Enqueue([self, fn = std::move(fn)] {
        if (GoogleMobileAdsConsentController* me = self.get()) fn(*me);
    });
}
}  // namespace

int GoogleMobileAdsConsentController::StoredAnswer() const {
    // An answer given in this run wins over the saved one. Otherwise both keys must be present and
    // set: a saved ConsentValue of 1 gives 1, another value gives 0.
    if (userAccessValue == 0 || userAccessValue == 1) return userAccessValue;
    engine::PrefStore& store = engine::PrefStore::Global();
    // The keys the start-up screen writes.
    if (store.GetInt("IsConsentSetted", 0) == 0 || !store.HasKey("ConsentValue")) return -1;
    return store.GetInt("ConsentValue", 0) == 1 ? 1 : 0;
}

void GoogleMobileAdsConsentController::ReadKitStatus() {
    // Converted by number, so both enums must keep the same numbering.
    if (kit) consentStatus = static_cast<ConsentStatus>(static_cast<int>(kit->ConsentStatus()));
}

void GoogleMobileAdsConsentController::GatherConsent(Done done) {
    AmbrelDebugExtensions::Log("Gathering consent.");
    // Holds a raw this, so it may run only directly in this method or through OnMain, which first
    // checks that the controller is alive.
    Done callback = [this, done](std::optional<std::string> error) {
        UpdateErrorPopup(error);
        if (done) done(std::move(error));
    };
    if (!kit) {
        callback(std::string("no ad kit to gather consent for"));
        return;
    }
    const int answer = StoredAnswer();
    // Given before the update request, so the kit has it when a form is needed. No answer (-1) is
    // passed as empty, which differs from false for a "no" (0).
    kit->SetConsentFormAnswer(answer < 0 ? std::nullopt : std::optional<bool>(answer == 1));
    adkit::ConsentRequestParameters params;
    params.tagForUnderAgeOfConsent = false;
    params.debugGeographyDisabled = true;
    params.testDeviceHashedIds = AdmobAdsController::TestDeviceIds;
    engine::Ref<GoogleMobileAdsConsentController> self = this;
    kit->RequestConsentInfoUpdate(params, [self, callback](std::optional<adkit::AdError> error) {
        OnMain(self, [error, callback](GoogleMobileAdsConsentController& me) {
            // On an error the flow ends with consentStatus unchanged and no form is tried.
            if (error) return callback(error->message);
            me.ReadKitStatus();
            if (me.CanRequestAds()) return callback(std::nullopt);
            engine::Ref<GoogleMobileAdsConsentController> again = &me;
            me.kit->LoadAndShowConsentFormIfRequired([again, callback](std::optional<adkit::AdError> formError) {
                OnMain(again, [formError, callback](GoogleMobileAdsConsentController& m) {
                    // Read even when the form failed, so consentStatus matches the kit before the
                    // caller is told.
                    m.ReadKitStatus();
                    callback(formError ? std::optional<std::string>(formError->message) : std::nullopt);
                });
            });
        });
    });
}

void GoogleMobileAdsConsentController::ShowPrivacyOptionsForm(Done done) {
    AmbrelDebugExtensions::Log("Showing privacy options form.");
    if (!kit) {
        // Called at once, not through the main-thread queue, and an empty done is allowed.
        if (done) done(std::string("no ad kit"));
        return;
    }
    engine::Ref<GoogleMobileAdsConsentController> self = this;
    kit->LoadAndShowConsentFormIfRequired([self, done](std::optional<adkit::AdError> error) {
        OnMain(self, [error, done](GoogleMobileAdsConsentController& me) {
            me.ReadKitStatus();
            if (done) done(error ? std::optional<std::string>(error->message) : std::nullopt);
        });
    });
}

void GoogleMobileAdsConsentController::ResetConsentInformation() {
    if (kit) kit->ResetConsent();
    // Unknown makes CanRequestAds false until the status is read again; the player's stored answer
    // is not touched.
    consentStatus = ConsentStatus::Unknown;
}
