#pragma once
// Gets the player into and out of vehicles.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class DriveVehicle : public engine::Component {
    SKY_COMPONENT(DriveVehicle, engine::Component)
public:
    // Seats the player in the given vehicle at once; the behaviour comes with the vehicles.
    virtual void PlayerStartWithVehicle(engine::GameObject* /*vehicle*/) {}
};
