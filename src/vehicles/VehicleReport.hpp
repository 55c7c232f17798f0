#pragma once
// Notes of the vehicles in the run report: every note carries the vehicle's name, driver
// status, health, position and speed, and the player's state, health and position.
#include "engine/Json.hpp"

#include <string>

namespace engine {
class GameObject;
}

namespace VehicleReport {

// Name, status, health, position and speed of a vehicle (the object or one of its parents).
engine::Json Detail(const engine::GameObject* vehicle);
void Note(const std::string& what, const engine::GameObject* vehicle, const engine::Json& extra = {});

}  // namespace VehicleReport
