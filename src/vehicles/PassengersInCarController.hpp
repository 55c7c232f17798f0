#pragma once
// Seated driver and passengers.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class PassengersInCarController : public engine::Component {
    SKY_COMPONENT(PassengersInCarController, engine::Component)
};
