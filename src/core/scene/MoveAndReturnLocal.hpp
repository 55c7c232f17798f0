#pragma once
// Moves back and forth between its start local position and start + moveDirection.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

class MoveAndReturnLocal : public engine::Component {
    SKY_COMPONENT(MoveAndReturnLocal, engine::Component)
public:
    engine::Vector3 moveDirection{0, 0, 1};
    float moveSpeed = 2;
    float waitTimeBeforeStartMoving = 0.5f;
    engine::Ref<engine::Transform> rectTransformAttached;  // none: its own object
    float distanceToReverseAction = 0.2f;
    bool forwards = true;

    void Start() override;
    void Update() override;

private:
    engine::Transform* Moved() const;
    engine::Vector3 start_{0, 0, 0};
};
