#pragma once
// A vertex-colour effect: a text (or image) on the same object shades from top to bottom, or
// from left (bottomColor) to right (topColor) when horizontal. The window front end recolours
// the text's vertices; `offset` moves the blend toward the far end.
#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

class TextColorGradient final : public Component {
    SKY_COMPONENT(TextColorGradient, Component)
public:
    Color topColor = Color::white();
    Color bottomColor = Color::white();
    bool horizontal = false;
    float offset = 0.f;

    // Colour at height v (0 bottom, 1 top) of the rectangle.
    Color ColorAt(float v) const;
    // A vertex colour `base` multiplied by the gradient at v; `base` unchanged when disabled.
    Color Apply(const Color& base, float v) const;
};

}  // namespace engine
