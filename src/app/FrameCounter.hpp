#pragma once
#include "engine/Component.hpp"

// Counts frames in the placeholder test scene.
class FrameCounter final : public engine::Component {
    SKY_COMPONENT(FrameCounter, engine::Component)
public:
    int frames = 0;
    void Update() override;
};
