/*
 * Rotates the object in proportion to frame time: rotateTarget (0, 1, 0) at speed 90 makes a
 * quarter turn about y each second.
 */
#include "core/scene/RotateObject.hpp"

#include "engine/Time.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(RotateObject) {
    r.Field("rotateTarget", &RotateObject::rotateTarget);
    r.Field("speed", &RotateObject::speed);
}

void RotateObject::Update() { transform()->Rotate(rotateTarget * speed * engine::Time::deltaTime()); }
