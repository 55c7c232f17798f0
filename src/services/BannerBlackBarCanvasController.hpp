#pragma once
// Sizes and places the black bars behind the direct network's banners.
#include "engine/Reflect.hpp"

namespace engine {
class Image;
}

class BannerBlackBarCanvasController : public engine::Component {
    SKY_COMPONENT(BannerBlackBarCanvasController, engine::Component)
public:
    engine::Ref<engine::Image> rightImage;
    engine::Ref<engine::Image> leftImage;

    void Start() override;
    void SetImageSizesAndPosition();
};

// How far down from the top of the screen, in pixels, the banners shown there and their black
// bars reach (0 with none at the top): the band the HUD keeps clear of.
float BannersTopBand();
