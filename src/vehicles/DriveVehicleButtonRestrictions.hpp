#pragma once
// Beside the get-in button: the button only shows on foot, in close combat or shooting mode.
#include "engine/Reflect.hpp"

class DriveVehicleButtonRestrictions : public engine::Component {
    SKY_COMPONENT(DriveVehicleButtonRestrictions, engine::Component)
public:
    void OnEnable() override;
};
