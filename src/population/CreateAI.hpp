#pragma once
// The population spawner. Spawning comes with the population; for now it holds the
// player's speed that the mode controller writes after each frame.
#include "core/Singleton.hpp"

class CreateAI : public Singleton<CreateAI> {
    SKY_COMPONENT(CreateAI, Singleton<CreateAI>)
public:
    // m/s; above 10 the spawner also spawns inside the camera's view.
    float currentPlayerVelocity = 0;
};
