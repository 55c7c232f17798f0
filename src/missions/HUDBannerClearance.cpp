#include "missions/HUDBannerClearance.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "services/BannerBlackBarCanvasController.hpp"

#include <algorithm>
#include <cmath>

SKY_DEFINE_COMPONENT(HUDBannerClearance) {}

void HUDBannerClearance::LateUpdate() {
    auto* canvas = gameObject()->GetComponent<engine::RectTransform>();
    if (!canvas) return;
    const engine::Vector2 size = canvas->rect().size();  // in the canvas's units
    if (size.x <= 0 || size.y <= 0) return;
    const auto* c = gameObject()->GetComponent<engine::Canvas>();
    const float pixels = c ? c->scaleFactor() : 1.f;
    const float band = pixels > 0 ? BannersTopBand() / pixels : 0.f;
    const float s = std::clamp((size.y - band) / size.y, 0.5f, 1.f);
    if (std::fabs(s - scale_) < 1e-5f && size.x == width_ && size.y == height_) return;
    if (held_.empty() && s == 1.f) return;  // never moved: the layout is the template's
    if (held_.empty())
        for (int i = 0; i < transform()->childCount(); ++i) {
            engine::Transform* t = transform()->GetChild(i);
            if (auto* rt = t->gameObject()->GetComponent<engine::RectTransform>())
                held_.push_back({rt, rt->anchoredPosition, rt->sizeDelta, t->localScale()});
        }
    scale_ = s;
    width_ = size.x;
    height_ = size.y;
    // Each child as laid out in a rectangle 1/s as wide and as high as the canvas, scaled by s
    // from the canvas's lower left: the same anchors, its pivot where that layout puts it.
    const engine::Vector2 whole = size, inner(size.x / s, size.y);
    for (const Held& h : held_) {
        engine::RectTransform* rt = h.rect.get();
        if (!rt) continue;
        const engine::Vector2 span = rt->anchorMax - rt->anchorMin;
        const engine::Vector2 innerSize = inner * span + h.sizeDelta;
        const engine::Vector2 innerPivot = inner * rt->anchorMin + inner * span * rt->pivot + h.anchoredPosition;
        rt->sizeDelta = innerSize - whole * span;
        rt->anchoredPosition = innerPivot * s - (whole * rt->anchorMin + whole * span * rt->pivot);
        rt->transform()->SetLocalScale({h.localScale.x * s, h.localScale.y * s, h.localScale.z});
    }
}
