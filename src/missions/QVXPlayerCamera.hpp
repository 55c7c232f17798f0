#pragma once
// On a camera: asks the system to track it when it starts (refused unless it is the tracked one).
#include "engine/Component.hpp"

class QVXPlayerCamera : public engine::Component {
    SKY_COMPONENT(QVXPlayerCamera, engine::Component)
public:
    void Start() override;
};
