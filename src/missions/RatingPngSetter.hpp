#pragma once
// A star rating that shows a random fill between 0.83 and 1 each time it comes up.
#include "engine/Reflect.hpp"

namespace engine {
class Image;
}

class RatingPngSetter : public engine::Component {
    SKY_COMPONENT(RatingPngSetter, engine::Component)
public:
    engine::Ref<engine::Image> ratingImage;

    void OnEnable() override;
};
