#pragma once
// The population spawner. Spawning comes with the population; for now it holds the
// player's speed that the mode controller writes after each frame and the vehicles' layers.
#include "core/Singleton.hpp"

#include <cstdint>

class CreateAI : public Singleton<CreateAI> {
    SKY_COMPONENT(CreateAI, Singleton<CreateAI>)
public:
    // m/s; above 10 the spawner also spawns inside the camera's view.
    float currentPlayerVelocity = 0;
    // Layers of vehicle bodies: a traffic driver's ray on them looks for a driver ahead.
    uint32_t vehicleLayerMask = 0;
    // Layers of the pedestrian spawn nodes; a character looks there for its nearest path.
    uint32_t pedestrianNodeMask = 22;
};
