#pragma once
// Scrolls the tank's track texture with its speed, backward in reverse.
#include "engine/Reflect.hpp"

namespace engine {
class MeshRenderer;
}
class VehicleControl;

class TankBeltController : public engine::Component {
    SKY_COMPONENT(TankBeltController, engine::Component)
public:
    engine::Ref<engine::MeshRenderer> _meshRenderer;
    engine::Ref<VehicleControl> VehicleControlInstance;
    float scrollSpeed = 0.5f;

    void Update() override;

private:
    float reportTimer_ = 0;
};
