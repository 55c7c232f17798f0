/*
 * Copies the object's position and forward direction into two reflected fields every frame, so a
 * reader sees the last update's values.
 */
#include "core/flow/debug/TestingScriptForPosition.hpp"

#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(TestingScriptForPosition) {
    r.Field("transformPosition", &TestingScriptForPosition::transformPosition);
    r.Field("transformPositionForward", &TestingScriptForPosition::transformPositionForward);
}

void TestingScriptForPosition::Update() {
    transformPosition = transform()->position();
    transformPositionForward = transform()->forward();
}
