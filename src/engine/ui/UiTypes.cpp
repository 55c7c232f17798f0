/*
 * Registers the fields of three plain UI records under string names for reflection.
 */
#include "engine/ui/UiTypes.hpp"

#include "engine/Reflect.hpp"

namespace engine {

// Only the four stored numbers are listed; the maximum corner and centre are computed from them on
// each call.
SKY_DEFINE_RECORD(Rect) {
    r.Field("x", &Rect::x);
    r.Field("y", &Rect::y);
    r.Field("width", &Rect::width);
    r.Field("height", &Rect::height);
}

SKY_DEFINE_RECORD(ColorBlock) {
    r.Field("normalColor", &ColorBlock::normalColor);
    r.Field("highlightedColor", &ColorBlock::highlightedColor);
    r.Field("pressedColor", &ColorBlock::pressedColor);
    r.Field("selectedColor", &ColorBlock::selectedColor);
    r.Field("disabledColor", &ColorBlock::disabledColor);
    r.Field("colorMultiplier", &ColorBlock::colorMultiplier);
    r.Field("fadeDuration", &ColorBlock::fadeDuration);
}

SKY_DEFINE_RECORD(OptionData) {
    r.Field("text", &OptionData::text);
    r.Field("image", &OptionData::image);
}

}  // namespace engine
