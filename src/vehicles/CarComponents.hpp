#pragma once
// Car parts: seat point, doors and driver. The doors and seating come with the vehicles; for
// now it holds who sits in the driver seat.
#include "engine/Reflect.hpp"

class CarComponents : public engine::Component {
    SKY_COMPONENT(CarComponents, engine::Component)
public:
    engine::Ref<engine::GameObject> driverInstance;
    bool driving = false;

    // Nobody drives any more.
    void EmptyDriverSeat() {
        driverInstance = nullptr;
        driving = false;
    }
};
