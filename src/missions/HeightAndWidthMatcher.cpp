/*
 * Sets the rectangle's width from the parent's height in one pass, then isSetted turns every later
 * Update into an early return.
 */
#include "missions/HeightAndWidthMatcher.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"

SKY_DEFINE_COMPONENT(HeightAndWidthMatcher) {
    r.Field("_image", &HeightAndWidthMatcher::_image);
    r.Field("isSetted", &HeightAndWidthMatcher::isSetted);
}

void HeightAndWidthMatcher::Update() {
    if (isSetted) return;
    if (!_image) _image = GetComponent<engine::Image>();
    engine::Image* image = _image.get();
    engine::Transform* parent = transform()->parent();
    engine::RectTransform* own = GetComponent<engine::RectTransform>();
    engine::RectTransform* outer = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    // Leaves isSetted false, so the next frame tries again until the image and both rectangles are
    // there.
    if (!image || !own || !outer) return;
    image->preserveAspect = true;
    own->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, outer->rect().height);
    isSetted = true;
}
