#include "population/AIAdvanceController.hpp"

#include "population/AIContoller.hpp"

SKY_DEFINE_COMPONENT(AIAdvanceController) {
    r.Field("canShoot", &AIAdvanceController::canShoot);
    r.Field("defaultAIIdentity", &AIAdvanceController::defaultAIIdentity);
    r.Field("currentAIBehavior", &AIAdvanceController::currentAIBehavior);
    r.Field("isDeathByStealthAttack", &AIAdvanceController::isDeathByStealthAttack);
}

int AIAdvanceController::totalNumberOfLayers() const {
    AIContoller* manager = AIContoller::Instance();
    return manager ? manager->totalNumberOfAICharacterLayers : AIContoller::kDefaultAICharacterLayers;
}
