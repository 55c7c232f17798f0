/*
 * Leads from a horse's trigger to its controller; the parents are searched only while the
 * reference is empty, and the result can still be null.
 */
#include "vehicles/HandleTriggerTypeHorse.hpp"

#include "engine/GameObject.hpp"
#include "vehicles/HorseController.hpp"

SKY_DEFINE_COMPONENT(HandleTriggerTypeHorse) {
    r.Field("vehicleHandleType", &HandleTriggerTypeHorse::vehicleHandleType);
    r.Field("_horseController", &HandleTriggerTypeHorse::_horseController);
}

HorseController* HandleTriggerTypeHorse::HorseControllerInstance() {
    if (!_horseController) _horseController = GetComponentInParent<HorseController>(true);
    return _horseController.get();
}
