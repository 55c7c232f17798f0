#pragma once
// Base of the drawn UI elements: a colour, whether it catches the pointer, and a tint that
// selectables set from their colour states. Needs a RectTransform on its object.
#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
    SKY_COMPONENT(Graphic, Component)
public:
    Graphic();

    Color color = Color::white();
    bool raycastTarget = true;
    // Set by a Selectable's colour transition; multiplies the colour when drawn.
    Color tint = Color::white();

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // Colour as drawn: colour, tint and the alpha of the canvas groups above.
    Color EffectiveColor() const;
    void SetAlpha(float a) { color.a = a; }
    // Whether a screen point inside the rectangle counts as a hit (images test their alpha).
    virtual bool IsRaycastLocationValid(const Vector2& screenPoint) const;
    // Active, enabled, a raycast target and the point inside the rectangle and valid.
    bool Raycast(const Vector2& screenPoint) const;
};

}  // namespace engine
