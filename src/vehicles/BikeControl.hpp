#pragma once
// The motorbike physics controller.
// Declared so that registries and scene data can name it; its riding comes with its
// subsystem. A blast or a pull that throws the rider off marks it crashed.
#include "engine/Reflect.hpp"

class BikeControl : public engine::Component {
    SKY_COMPONENT(BikeControl, engine::Component)
public:
    bool crashed = false;

    // The crash flag set, and nobody drives the bike of the registry any more.
    void Crashed();
};
