/*
 * Recomputes two signed angles every frame while a target is set; without one the last values
 * stay.
 */
#include "core/flow/debug/TestingAnglesBetweenObjects.hpp"

#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(TestingAnglesBetweenObjects) {
    r.Field("target", &TestingAnglesBetweenObjects::target);
    r.Field("angleToTarget", &TestingAnglesBetweenObjects::angleToTarget);
    r.Field("angleToTargetNew", &TestingAnglesBetweenObjects::angleToTargetNew);
}

void TestingAnglesBetweenObjects::Update() {
    if (!target) return;
    engine::Transform* self = transform();
    const engine::Vector3 to = target->position() - self->position();
    angleToTarget = engine::SignedAngle(self->forward(), to, self->up());
    // The negated offset points from the target back to this object, so one subtraction serves
    // both angles.
    angleToTargetNew = engine::SignedAngle(target->forward(), -to, target->up());
}
