#pragma once
// Keeps its object's rotation from creation after every frame's updates, so it does not turn
// with its parent (a label on the turning radar disc).
#include "engine/Component.hpp"

class HUDKeepRotation : public engine::Component {
    SKY_COMPONENT(HUDKeepRotation, engine::Component)
public:
    void Awake() override;
    void LateUpdate() override;

private:
    engine::Quaternion rotation_{1, 0, 0, 0};
};
