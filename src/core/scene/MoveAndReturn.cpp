/*
 * Moves the object by a speed-scaled step each frame, then picks the direction for the next frame
 * from its distance to the position stored in Start.
 */
#include "core/scene/MoveAndReturn.hpp"

#include "engine/Time.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(MoveAndReturn) {
    r.Field("moveDirection", &MoveAndReturn::moveDirection);
    r.Field("moveSpeed", &MoveAndReturn::moveSpeed);
    r.Field("returnSpeed", &MoveAndReturn::returnSpeed);
    r.Field("maxDistanceToGo", &MoveAndReturn::maxDistanceToGo);
    r.Field("waitTimeBeforeStartMoving", &MoveAndReturn::waitTimeBeforeStartMoving);
}

void MoveAndReturn::Start() { start_ = transform()->position(); }

void MoveAndReturn::Update() {
    // Counts down in the field itself, so the wait happens once and not at each turn.
    if (waitTimeBeforeStartMoving > 0) {
        waitTimeBeforeStartMoving -= engine::Time::deltaTime();
        return;
    }
    // moveDirection is not normalized, so its length scales both speeds.
    const float speed = forwards ? moveSpeed : -returnSpeed;
    transform()->SetPosition(transform()->position() + moveDirection * speed * engine::Time::deltaTime());
    const float d = engine::Distance(transform()->position(), start_);
    if (d >= maxDistanceToGo) forwards = false;
    if (d <= 0.1f) forwards = true;
}
