#pragma once
// Motorbike parts. The seating comes with the vehicles; for now it holds who rides it.
#include "engine/Reflect.hpp"

class BikeComponents : public engine::Component {
    SKY_COMPONENT(BikeComponents, engine::Component)
public:
    engine::Ref<engine::GameObject> driverInstance;
    bool driving = false;

    // Nobody drives any more.
    void EmptyDriverSeat() {
        driverInstance = nullptr;
        driving = false;
    }
};
