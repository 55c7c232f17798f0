/*
 * Registers the texture name and its shown part for reflection.
 */
#include "engine/ui/RawImage.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(RawImage) {
    r.Field("texture", &RawImage::texture);
    r.Field("uvRect", &RawImage::uvRect);
}

}  // namespace engine
