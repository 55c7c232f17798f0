#pragma once
// Moves back and forth along a world direction: out at moveSpeed until maxDistanceToGo from
// its start, back at returnSpeed until within 0.1 m, after a first wait.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

class MoveAndReturn : public engine::Component {
    SKY_COMPONENT(MoveAndReturn, engine::Component)
public:
    engine::Vector3 moveDirection{0, 0, 1};
    float moveSpeed = 2;
    float returnSpeed = 1;
    float maxDistanceToGo = 0.5f;
    float waitTimeBeforeStartMoving = 0.5f;
    bool forwards = true;

    void Start() override;
    void Update() override;

private:
    engine::Vector3 start_{0, 0, 0};
};
