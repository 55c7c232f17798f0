/*
 * Blends two colours by a position held to 0..1 and multiplies the result into a vertex colour.
 */
#include "engine/ui/TextColorGradient.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(TextColorGradient) {
    r.Field("topColor", &TextColorGradient::topColor);
    r.Field("bottomColor", &TextColorGradient::bottomColor);
    r.Field("horizontal", &TextColorGradient::horizontal);
    r.Field("offset", &TextColorGradient::offset);
}

Color TextColorGradient::ColorAt(float v) const { return LerpColor(bottomColor, topColor, Mathf::Clamp01(v)); }

Color TextColorGradient::Apply(const Color& base, float v) const {
    if (!isActiveAndEnabled()) return base;
    Color g = ColorAt(v);
    // Alpha is multiplied as well: a base alpha of 0.5 under a gradient alpha of 0.5 gives 0.25.
    return {base.r * g.r, base.g * g.g, base.b * g.b, base.a * g.a};
}

}  // namespace engine
