#pragma once
// Blinks its objects after a pause, faster towards the end, then hides them.
#include "engine/Reflect.hpp"

#include <vector>

class FlickerEffect : public engine::Component {
    SKY_COMPONENT(FlickerEffect, engine::Component)
public:
    float pauzeBeforeStart = 1.3f;
    float flickerSpeedStart = 15.f;
    float flickerSpeedEnd = 35.f;
    float Duration = 2.f;
    bool DestroyOnFinish = false;
    std::vector<engine::Ref<engine::GameObject>> GFX;

    void Start() override;

private:
    engine::Routine Flicker();
};
