/*
 * Takes a snapshot of collider sizes and later restores it by index, so CopySizes has to run
 * before PastSizer and the order of boxes must not change in between.
 */
#include "core/scene/BoxColliderSizeCopier.hpp"

#include "engine/physics/BoxCollider.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(BoxColliderSizeCopier) {
    r.Field("boxes", &BoxColliderSizeCopier::boxes);
    r.Field("sizesArray", &BoxColliderSizeCopier::sizesArray);
    r.Method("CopySizes", &BoxColliderSizeCopier::CopySizes);
    r.Method("PastSizer", &BoxColliderSizeCopier::PastSizer);
    r.Method("ClearLists", &BoxColliderSizeCopier::ClearLists);
}

void BoxColliderSizeCopier::CopySizes() {
    sizesArray.clear();
    // An empty reference still gets a zero entry, which keeps both lists in step.
    for (auto& b : boxes) sizesArray.push_back(b ? b->size : engine::Vector3(0, 0, 0));
}

void BoxColliderSizeCopier::PastSizer() {
    // The shorter list sets the limit, so boxes added after the copy keep their size.
    const size_t n = std::min(boxes.size(), sizesArray.size());
    for (size_t i = 0; i < n; ++i)
        if (boxes[i]) boxes[i]->size = sizesArray[i];
}

void BoxColliderSizeCopier::ClearLists() {
    boxes.clear();
    sizesArray.clear();
}
