#pragma once
// The pub's door: marks the player inside or outside. The pub's own scene comes with the
// missions.
#include "engine/Reflect.hpp"

class PubController : public engine::Component {
    SKY_COMPONENT(PubController, engine::Component)
public:
    void EnterIntoPub();
    void ExitOutofPub();
};
