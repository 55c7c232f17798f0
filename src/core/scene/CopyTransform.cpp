/*
 * Follows a target rigidly, without easing. The offset is added along world axes, so it does not
 * turn with the target; without a target the object stays put.
 */
#include "core/scene/CopyTransform.hpp"

#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(CopyTransform) {
    r.Field("targetTransform", &CopyTransform::targetTransform);
    r.Field("positionOffset", &CopyTransform::positionOffset);
}

void CopyTransform::LateUpdate() {
    engine::Transform* target = targetTransform.get();
    if (!target) return;
    transform()->SetPositionAndRotation(target->position() + positionOffset, target->rotation());
}
