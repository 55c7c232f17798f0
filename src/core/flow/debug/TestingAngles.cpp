/*
 * Refreshes two dot products every frame; with a unit forward, 1 is straight along that world axis
 * and 0 is level.
 */
#include "core/flow/debug/TestingAngles.hpp"

#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(TestingAngles) {
    r.Field("forUpVector", &TestingAngles::forUpVector);
    r.Field("fordownVector", &TestingAngles::fordownVector);
}

void TestingAngles::Update() {
    forUpVector = glm::dot(transform()->forward(), engine::Vec3::up);
    fordownVector = glm::dot(transform()->forward(), engine::Vec3::down);
}
