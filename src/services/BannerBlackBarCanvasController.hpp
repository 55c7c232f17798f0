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
