#pragma once
// The radar, compass and minimap system, as far as the core and the weapon screens switch it:
// its canvas on or off, and whether its map takes input (an open screen above it keeps it from
// taking the player's touches). The radar itself comes with the map.
#include "core/base/Singleton.hpp"

namespace engine {
class Canvas;
class CanvasGroup;
}  // namespace engine

class QuorvexSystem : public Singleton<QuorvexSystem> {
    SKY_COMPONENT(QuorvexSystem, Singleton<QuorvexSystem>)
public:
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::CanvasGroup> canvasGroup;

    void EnableSystem(bool on);
    // With a canvas group: sorting order 1 and interactable (true), or -1 and not (false).
    void EnableMapIntraction(bool on);
};
