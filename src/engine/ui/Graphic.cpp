/*
 * Settles which colour a drawn element ends up with and whether a screen point hits it. Raycast
 * deals with the flags and the rectangle, then leaves the last word to a virtual check that
 * derived classes can narrow.
 */
#include "engine/ui/Graphic.hpp"

#include "engine/Reflect.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiTypes.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(Graphic) {
    r.Field("color", &Graphic::color);
    r.Field("raycastTarget", &Graphic::raycastTarget);
}

Graphic::Graphic() { UI::EnsureInstalled(); }

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

Color Graphic::EffectiveColor() const {
    // Groups fade only the alpha: 0.5 in the colour, 1 in the tint and 0.5 from the groups give
    // 0.25.
    float a = CanvasGroup::GroupAlpha(gameObject());
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * a};
}

bool Graphic::IsRaycastLocationValid(const Vector2&) const { return true; }

bool Graphic::Raycast(const Vector2& screenPoint) const {
    if (!raycastTarget || !isActiveAndEnabled() || IsDestroying()) return false;
    const RectTransform* rt = rectTransform();
    if (!rt || !rt->ContainsScreenPoint(screenPoint)) return false;
    return IsRaycastLocationValid(screenPoint);
}

}  // namespace engine
