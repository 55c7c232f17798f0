#pragma once
// On its first frame turns each child but the last to look at the next one, then stops.
#include "engine/Reflect.hpp"

class SetRotationOccordinToSiblings : public engine::Component {
    SKY_COMPONENT(SetRotationOccordinToSiblings, engine::Component)
public:
    bool isRunningUpdate = true;
    void Update() override;
};
