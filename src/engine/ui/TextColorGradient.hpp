#pragma once
// A vertex-colour effect: a text (or image) on the same object shades from top to bottom.
#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

class TextColorGradient final : public Component {
    SKY_COMPONENT(TextColorGradient, Component)
public:
    Color topColor = Color::white();
    Color bottomColor = Color::white();

    // Colour at height v (0 bottom, 1 top) of the rectangle.
    Color ColorAt(float v) const;
    // A vertex colour `base` multiplied by the gradient at v; `base` unchanged when disabled.
    Color Apply(const Color& base, float v) const;
};

}  // namespace engine
