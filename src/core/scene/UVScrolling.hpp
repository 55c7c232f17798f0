#pragma once
// Scrolls the main texture of its mesh and line renderers by offsetSpeed a second.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class LineRenderer;
class MeshRenderer;
}  // namespace engine

class UVScrolling : public engine::Component {
    SKY_COMPONENT(UVScrolling, engine::Component)
public:
    engine::Ref<engine::MeshRenderer> _meshRenderer;
    engine::Ref<engine::LineRenderer> _lineRenderer;
    engine::Vector2 offsetSpeed{1, 1};
    void Awake() override;
    void Update() override;
};
