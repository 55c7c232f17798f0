#pragma once
// Makes its image as wide as its parent is high (keeping its own height, aspect kept), once.
#include "engine/Reflect.hpp"

namespace engine {
class Image;
}

class HeightAndWidthMatcher : public engine::Component {
    SKY_COMPONENT(HeightAndWidthMatcher, engine::Component)
public:
    engine::Ref<engine::Image> _image;
    bool isSetted = false;

    void Update() override;
};
