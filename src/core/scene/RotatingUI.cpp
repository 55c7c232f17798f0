/*
 * Adds a fixed turn each frame: 0.1 at 60 frames a second makes 6 degrees a second.
 */
#include "core/scene/RotatingUI.hpp"

#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(RotatingUI) { r.Field("rotationSpeed", &RotatingUI::rotationSpeed); }

void RotatingUI::Update() { transform()->Rotate(engine::Vector3(0, 0, rotationSpeed)); }
