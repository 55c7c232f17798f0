#pragma once
// Clips what is drawn under it to its rectangle on the screen (a map that slides inside its
// frame). Nested masks clip to their overlap. Only drawing is clipped; the hit test is not.
#include "engine/Component.hpp"
#include "engine/ui/UiTypes.hpp"

namespace engine {

class RectMask2D final : public Component {
    SKY_COMPONENT(RectMask2D, Component)
public:
    // The screen rectangle that the graphics of `go` are clipped to; false when no enabled
    // mask is above it (or on it).
    static bool ClipRectFor(const GameObject* go, Rect& out);
};

}  // namespace engine
