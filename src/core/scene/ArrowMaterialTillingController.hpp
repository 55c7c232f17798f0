#pragma once
// Texture tiling of a stretched arrow: its length over its width or depth, by a divider.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class MeshRenderer;
}

enum class Z_Size_Respective { Y, Z };

class ArrowMaterialTillingController : public engine::Component {
    SKY_COMPONENT(ArrowMaterialTillingController, engine::Component)
public:
    engine::Ref<engine::MeshRenderer> _meshRenderer;
    engine::Vector2 tillingToSet{1, 1};
    engine::Vector3 originalMeshSize{1, 1, 1};
    Z_Size_Respective calculateRespectiveTo = Z_Size_Respective::Y;
    float dividerValue = 8;
    void Awake() override;
};
