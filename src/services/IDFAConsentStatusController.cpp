/*
 * Calls Initialize on the progression analytics when this component starts, provided a controller
 * is available.
 */
#include "services/IDFAConsentStatusController.hpp"

#include "services/GameAnalyticsController.hpp"

SKY_DEFINE_COMPONENT(IDFAConsentStatusController) {}

void IDFAConsentStatusController::Start() {
    if (GameAnalyticsController* progression = GameAnalyticsController::Instance()) progression->Initialize();
}
