#pragma once
// The seat of a motorbike, scooter or cycle: its rider comes from the population's list of
// two-wheeler riders and dies when the seat is emptied under it.
#include "vehicles/VehicleSeat.hpp"

class BikeComponents : public VehicleSeat {
    SKY_COMPONENT(BikeComponents, VehicleSeat)

protected:
    const std::vector<std::string>* DriverNames() const override;
};
