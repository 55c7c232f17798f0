#pragma once
// The entry trigger of a horse (its object is tagged "HandleTriggerHorse"): which side it stands
// on, and the horse it belongs to.
#include "core/base/EnumsClass.hpp"
#include "vehicles/HandleTriggerTypeBase.hpp"

class HorseController;

class HandleTriggerTypeHorse : public HandleTriggerTypeBase {
    SKY_COMPONENT(HandleTriggerTypeHorse, HandleTriggerTypeBase)
public:
    VehicleHandleType vehicleHandleType = VehicleHandleType::Left;
    engine::Ref<HorseController> _horseController;

    // Found among the parents on first use, then kept.
    HorseController* HorseControllerInstance();
};
