#pragma once
// On a HUD canvas: keeps the canvas's layout clear of the ad banners shown at the top of the
// screen (and their black bars), at any window size. With a band of b pixels at the top of a
// screen h high, every child of the canvas is laid out as on a screen (h - b) / h as high and as
// much wider, and drawn at that scale below the band: the whole HUD keeps its own arrangement (the
// same as on a wider screen) and nothing of it lies under the banners. With no banner at the top
// the children hold their own layout.
#include "engine/Component.hpp"
#include "engine/Math.hpp"

#include <vector>

namespace engine {
class RectTransform;
}

class HUDBannerClearance : public engine::Component {
    SKY_COMPONENT(HUDBannerClearance, engine::Component)
public:
    void LateUpdate() override;
    // The share of the canvas's height the HUD is drawn in (1 without banners).
    float scale() const { return scale_; }

private:
    struct Held {
        engine::Ref<engine::RectTransform> rect;
        engine::Vector2 anchoredPosition, sizeDelta;
        engine::Vector3 localScale;
    };
    std::vector<Held> held_;
    float scale_ = 1, width_ = 0, height_ = 0;
};
