#pragma once
// A seated non-player driver.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class AIDriveVehicle : public engine::Component {
    SKY_COMPONENT(AIDriveVehicle, engine::Component)
};
