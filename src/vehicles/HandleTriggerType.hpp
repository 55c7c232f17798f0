#pragma once
// The entry trigger of a car or two-wheeler (its object is tagged "HandleTrigger"): which
// side of the vehicle it stands on, and the vehicle it belongs to.
#include "core/base/EnumsClass.hpp"
#include "vehicles/HandleTriggerTypeBase.hpp"

class VehicleScriptsContainer;

class HandleTriggerType : public HandleTriggerTypeBase {
    SKY_COMPONENT(HandleTriggerType, HandleTriggerTypeBase)
public:
    VehicleHandleType vehicleHandleType = VehicleHandleType::Left;
    engine::Ref<VehicleScriptsContainer> _vehicleScriptsContainer;

    // Found among the parents on first use, then kept.
    VehicleScriptsContainer* VehicleScriptsContainerInstance();
};
