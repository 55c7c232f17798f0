#pragma once
// The traffic driver, present on every car and bike (the player's too). Its driving
// comes with the population; for now it holds who drives the vehicle.
#include "engine/Reflect.hpp"
#include "population/PopulationEnums.hpp"

class AIVehicle : public engine::Component {
    SKY_COMPONENT(AIVehicle, engine::Component)
public:
    VehicleStatus vehicleStatus = VehicleStatus::EmptyOff;
};
