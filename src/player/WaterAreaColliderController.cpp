#include "player/WaterAreaColliderController.hpp"

SKY_DEFINE_COMPONENT(WaterAreaColliderController) {
    r.Field("onTriggerEnterEvent", &WaterAreaColliderController::onTriggerEnterEvent);
    r.Field("onTriggerExitEvent", &WaterAreaColliderController::onTriggerExitEvent);
}
