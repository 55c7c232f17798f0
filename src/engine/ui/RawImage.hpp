#pragma once
// A texture by name (downloaded pictures, render targets) with the part of it shown.
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UiTypes.hpp"

#include <string>

namespace engine {

class RawImage final : public Graphic {
    SKY_COMPONENT(RawImage, Graphic)
public:
    std::string texture;
    Rect uvRect{0, 0, 1, 1};
};

}  // namespace engine
