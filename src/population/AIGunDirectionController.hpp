#pragma once
// Turns an armed character's guns holder toward its target while the target is within attack
// range, and back to the holder's own pose otherwise.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

class AICharacterScriptsContainer;

class AIGunDirectionController : public engine::Component {
    SKY_COMPONENT(AIGunDirectionController, engine::Component)
public:
    engine::Quaternion defaultRotation{1, 0, 0, 0};
    float rotationSpeed = 15.f;

    void Awake() override;
    void FixedUpdate() override;

private:
    engine::Ref<AICharacterScriptsContainer> registry_;
    bool registryLooked_ = false;
};
