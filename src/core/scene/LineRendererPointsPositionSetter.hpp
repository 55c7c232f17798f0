#pragma once
// Draws a line through its children, in order, every frame while isRunningUpdate.
#include "engine/Reflect.hpp"

namespace engine {
class LineRenderer;
}

class LineRendererPointsPositionSetter : public engine::Component {
    SKY_COMPONENT(LineRendererPointsPositionSetter, engine::Component)
public:
    engine::Ref<engine::LineRenderer> lineRenderer;
    bool isRunningUpdate = true;
    void Update() override;
    // Design-time: after the line was simplified, its points become the first children and
    // the children beyond its point count go.
    void SetPointsPositionsToObjectAfterSimplified();
};
