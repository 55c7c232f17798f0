#pragma once
// Sets the distance fade ("_MinDistance", "_MaxDistance") of every material of its renderers.
#include "engine/Reflect.hpp"

#include <vector>

namespace engine {
class Renderer;
}

class MaterialFadeDistanceSetter : public engine::Component {
    SKY_COMPONENT(MaterialFadeDistanceSetter, engine::Component)
public:
    float minDistanceToSet = 100;
    float maxDistanceToSet = 150;
    // Empty: the ones among its children.
    std::vector<engine::Ref<engine::Renderer>> meshRenderers, skinnedMeshRenderers;
    void Awake() override;
};
