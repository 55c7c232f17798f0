/*
 * Overwrites local position and rotation on each Update, undoing earlier moves, and leaves scale
 * alone.
 */
#include "core/scene/KeepLocalTransformToZero.hpp"

#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(KeepLocalTransformToZero) {}

void KeepLocalTransformToZero::Update() {
    transform()->SetLocalPosition(engine::Vector3(0, 0, 0));
    transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
}
