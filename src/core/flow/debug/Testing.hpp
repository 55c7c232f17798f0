#pragma once
// Developer keyboard driver: faces its target (turning about the vertical only) and moves its
// body with D, W, S and A, the later key of the four winning.
#include "engine/Reflect.hpp"

namespace engine {
class Rigidbody;
}

class Testing : public engine::Component {
    SKY_COMPONENT(Testing, engine::Component)
public:
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<engine::Transform> target;
    float speed = 10;
    float rotationSpeed = 10;
    void Update() override;
};
