/*
 * Keeps the fill settings in range, sizes the element from its sprite, and works out the part of
 * the rectangle to draw and the points that count as hits. Sprite sizes and alpha are looked up by
 * name through Sprites, and an unknown sprite falls back to the plain rectangle. The geometry
 * comes from the RectTransform on the same object, whose local space has its origin at the pivot.
 */
#include "engine/ui/Image.hpp"

#include "engine/Reflect.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Sprites.hpp"

#include <cmath>

namespace engine {

SKY_DEFINE_COMPONENT(Image) {
    RegisterEnum<Image::Type>({{"Simple", Image::Type::Simple},
                               {"Sliced", Image::Type::Sliced},
                               {"Tiled", Image::Type::Tiled},
                               {"Filled", Image::Type::Filled}});
    RegisterEnum<Image::FillMethod>({{"Horizontal", Image::FillMethod::Horizontal},
                                     {"Vertical", Image::FillMethod::Vertical},
                                     {"Radial90", Image::FillMethod::Radial90},
                                     {"Radial180", Image::FillMethod::Radial180},
                                     {"Radial360", Image::FillMethod::Radial360}});
    r.Field("sprite", &Image::sprite);
    r.Field("type", &Image::type);
    r.Field("fillMethod", &Image::fillMethod);
    r.Field("fillOrigin", &Image::fillOrigin);
    r.Field("fillAmount", &Image::fillAmount);
    r.Field("fillClockwise", &Image::fillClockwise);
    r.Field("preserveAspect", &Image::preserveAspect);
    r.Field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold);
    r.Method("SetNativeSize", &Image::SetNativeSize);
    r.Method("SetFillAmount", &Image::SetFillAmount);
}

void Image::Awake() {
    // A direct write to the public field goes past SetFillAmount, so the range is enforced again
    // here. A value that is not finite becomes a full image, whereas SetFillAmount would keep the
    // old amount.
    fillAmount = std::isfinite(fillAmount) ? Mathf::Clamp01(fillAmount) : 1.f;
    fillOrigin = std::max(0, fillOrigin);
}

void Image::SetFillAmount(float amount) {
    if (std::isfinite(amount)) fillAmount = Mathf::Clamp01(amount);
}

bool Image::SetNativeSize() {
    Vector2 size;
    RectTransform* rt = rectTransform();
    if (!rt || sprite.empty() || !Sprites::Size(sprite, size)) {
        Log::WarningOnce("native-size:" + sprite, "SetNativeSize: no known size for sprite \"" + sprite + "\"");
        return false;
    }
    // The rect's size becomes the sprite's; anchors that stretch keep their stretch.
    rt->anchorMax = rt->anchorMin;
    // With both anchors at one point the parent's size drops out of the layout, so sizeDelta alone
    // is the size.
    rt->sizeDelta = size;
    return true;
}

Rect Image::DrawRect() const {
    const RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    Vector2 size;
    if (!preserveAspect || sprite.empty() || !Sprites::Size(sprite, size) || size.x <= 0 || size.y <= 0) return r;
    float aspect = size.x / size.y;
    if (r.height <= 0 || r.width <= 0) return r;
    Vector2 pivot = rt->pivot;
    // The rectangle is too wide for the sprite, so the width shrinks and the pivot decides how the
    // spare room is split. A 200 by 100 rectangle with a square sprite and pivot 0.5 gets width
    // 100, and x goes from -100 to -50.
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    } else {
        float h = r.width / aspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    }
    return r;
}

bool Image::IsRaycastLocationValid(const Vector2& screenPoint) const {
    if (alphaHitTestMinimumThreshold <= 0.f) return true;
    // Alpha does not exceed 1, so a higher threshold refuses every point, even for a sprite
    // without known alpha.
    if (alphaHitTestMinimumThreshold > 1.f) return false;
    const RectTransform* rt = rectTransform();
    if (!rt || sprite.empty()) return true;
    Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return false;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPoint, local)) return false;
    // Local coordinates count from the pivot, so the rectangle's minimum is taken off to get 0..1
    // from its lower left corner: with x -100 and width 200, local 50 gives 0.75.
    Vector2 uv{(local.x - r.x) / r.width, (local.y - r.y) / r.height};
    float a = Sprites::AlphaAt(sprite, uv);
    if (a < 0.f) {
        // No pixels to test: the whole rectangle counts, as if opaque.
        Log::WarningOnce("alpha-hit:" + sprite, "alpha hit test: no alpha known for sprite \"" + sprite + "\"");
        return true;
    }
    return a >= alphaHitTestMinimumThreshold;
}

}  // namespace engine
