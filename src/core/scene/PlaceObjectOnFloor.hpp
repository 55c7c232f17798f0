#pragma once
// Keeps its object on the ground below it: a ray down from above it, against the ground layers.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <cstdint>

class PlaceObjectOnFloor : public engine::Component {
    SKY_COMPONENT(PlaceObjectOnFloor, engine::Component)
public:
    engine::Vector3 offsetToThrowRayCast{0, 5, 0};
    float Yoffset = 0;
    uint32_t GroundLayerMask = 1;
    float rayDist = 10;
    void Update() override;
};
