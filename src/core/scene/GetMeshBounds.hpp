#pragma once
// Design-time tool: the mesh renderer's bounds size and its length.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class MeshRenderer;
}

class GetMeshBounds : public engine::Component {
    SKY_COMPONENT(GetMeshBounds, engine::Component)
public:
    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Vector3 boundsVector{0, 0, 0};
    float boundsValue = 0;
    void GetBoundsValues();
};
