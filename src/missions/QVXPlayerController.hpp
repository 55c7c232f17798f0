#pragma once
// On a character: asks the system to track it when it starts (refused unless it is the tracked one).
#include "engine/Component.hpp"

class QVXPlayerController : public engine::Component {
    SKY_COMPONENT(QVXPlayerController, engine::Component)
public:
    void Start() override;
};
