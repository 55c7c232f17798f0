#pragma once
// Distance culling of a non-player character or vehicle. The culling itself comes with
// the population; for now it holds the measured distance that combat reads.
#include "engine/Reflect.hpp"

class DistanceFromPlayerController : public engine::Component {
    SKY_COMPONENT(DistanceFromPlayerController, engine::Component)
public:
    // Metres from the player, written by the culling.
    float distanceFromPlayerValue = 0;
};
