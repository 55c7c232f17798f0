#pragma once
// Touches on pixels of the button's pictures below alphaValue pass through.
#include "engine/Reflect.hpp"

#include <vector>

namespace engine {
class Image;
}

class ButtonAlphaSetter : public engine::Component {
    SKY_COMPONENT(ButtonAlphaSetter, engine::Component)
public:
    std::vector<engine::Ref<engine::Image>> theButton;  // empty: the images of its children
    float alphaValue = 0.5f;
    void Start() override;
};
