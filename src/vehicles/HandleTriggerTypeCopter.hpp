#pragma once
// The entry trigger of a helicopter (its object is tagged "HandleTriggerCopter"): which side it stands
// on, and the helicopter it belongs to.
#include "core/base/EnumsClass.hpp"
#include "vehicles/HandleTriggerTypeBase.hpp"

class HelicopterControls;

class HandleTriggerTypeCopter : public HandleTriggerTypeBase {
    SKY_COMPONENT(HandleTriggerTypeCopter, HandleTriggerTypeBase)
public:
    VehicleHandleType vehicleHandleType = VehicleHandleType::Left;
    engine::Ref<HelicopterControls> _helicopterControls;

    // Found among the parents on first use, then kept.
    HelicopterControls* HelicopterControlsInstance();
};
