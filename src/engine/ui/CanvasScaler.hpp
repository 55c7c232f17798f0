#pragma once
// Scales a root canvas: a constant factor, or a reference resolution matched to the screen.
#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

class CanvasScaler final : public Component {
    SKY_COMPONENT(CanvasScaler, Component)
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.f;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.f;  // 0 width, 1 height, between: a blend in log space
    float referenceDpi = 96.f;       // constant physical size: one unit per pixel at this dpi

    // The factor for the current screen; never below a small positive value.
    float ScaleFactor() const;
};

}  // namespace engine
