#pragma once
// Design-time tool: copies the sizes of a list of box colliders and writes them back pairwise.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <vector>

namespace engine {
class BoxCollider;
}

class BoxColliderSizeCopier : public engine::Component {
    SKY_COMPONENT(BoxColliderSizeCopier, engine::Component)
public:
    std::vector<engine::Ref<engine::BoxCollider>> boxes;
    std::vector<engine::Vector3> sizesArray;
    void CopySizes();
    void PastSizer();
    void ClearLists();
};
