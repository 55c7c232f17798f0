#pragma once
// A sprite by name, tinted, optionally filled (bars, radial timers), with an alpha hit test.
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UiTypes.hpp"

#include <string>

namespace engine {

class Image final : public Graphic {
    SKY_COMPONENT(Image, Graphic)
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // fillOrigin values: Horizontal Left 0 / Right 1; Vertical Bottom 0 / Top 1;
    // radial: BottomLeft 0, TopLeft 1, TopRight 2, BottomRight 3 (Radial180: Bottom, Left, Top, Right;
    // Radial360: Bottom, Right, Top, Left).

    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.f;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Points where the sprite's alpha is below this pass through; 0 tests nothing.
    float alphaHitTestMinimumThreshold = 0.f;

    void Awake() override;
    // Clamped to 0..1; not finite values are ignored.
    void SetFillAmount(float amount);
    // The size of the sprite from the sprite table; false (and nothing changes) when unknown.
    bool SetNativeSize();
    // The rectangle drawn in the rect's own space (smaller than the rect with preserveAspect).
    Rect DrawRect() const;
    bool IsRaycastLocationValid(const Vector2& screenPoint) const override;
};

}  // namespace engine
