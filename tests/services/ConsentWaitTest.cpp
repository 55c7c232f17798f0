// The routine host's wait for the ad consent, frame by frame.
#include "core/CoreTestSupport.hpp"

#include "core/base/CoroutineExtensions.hpp"
#include "engine/GameObject.hpp"
#include "services/GoogleMobileAdsConsentController.hpp"

namespace {

using ConsentWaitTest = CoreTest;

TEST_F(ConsentWaitTest, TheActionWaitsForConsentObtainedOrNotRequired) {
    engine::GameObject* managers = engine::GameObject::Create("Managers");
    auto* host = managers->AddComponent<CoroutineExtensions>();
    int called = 0;

    // No consent controller yet, then an undetermined and a required answer: still waiting.
    host->WaitUntilConsentIsTaken([&] { ++called; });
    Frames(3);
    auto* consent = managers->AddComponent<GoogleMobileAdsConsentController>();
    for (ConsentStatus waiting : {ConsentStatus::Unknown, ConsentStatus::Required}) {
        consent->consentStatus = waiting;
        Frames(3);
        EXPECT_EQ(called, 0) << static_cast<int>(waiting);
    }
    consent->consentStatus = ConsentStatus::Obtained;
    Frames(1);
    EXPECT_EQ(called, 1);
    Frames(3);
    EXPECT_EQ(called, 1) << "once";

    // Already answered: the action runs inside the call.
    for (ConsentStatus given : {ConsentStatus::Obtained, ConsentStatus::NotRequired}) {
        consent->consentStatus = given;
        int now = 0;
        host->WaitUntilConsentIsTaken([&] { ++now; });
        EXPECT_EQ(now, 1) << static_cast<int>(given);
    }
    // The host goes: a wait not yet answered is dropped.
    consent->consentStatus = ConsentStatus::Required;
    host->WaitUntilConsentIsTaken([&] { ++called; });
    engine::Destroy(managers);
    Frames(2);
    EXPECT_EQ(called, 1);
}

}  // namespace
