#pragma once
// Who drives a car or a bike, as its traffic driver keeps it: the water asks whether the player is
// at the wheel of a vehicle that enters it.
class IVehicleDriver {
public:
    virtual ~IVehicleDriver() = default;
    virtual bool IsDrivenByPlayer() const = 0;
};
