#pragma once
// A screen-space canvas: the root of a UI tree. Higher sorting orders draw and hit on top.
// A nested canvas belongs to its parent's order unless it overrides sorting.
#include "engine/Component.hpp"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas final : public Component {
    SKY_COMPONENT(Canvas, Component)
public:
    Canvas();

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;
    bool pixelPerfect = false;

    // No canvas above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The canvas whose order this one draws in: itself when root or overriding.
    const Canvas* sortingCanvas() const;
    int effectiveSortingOrder() const { return sortingCanvas()->sortingOrder; }
    // From the CanvasScaler on the root canvas; 1 without one.
    float scaleFactor() const;
};

}  // namespace engine
