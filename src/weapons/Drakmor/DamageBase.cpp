/*
 * Gives the derived damage components two filters: a tag test on what was struck, and a lasting
 * exclusion between two sets of colliders.
 */
#include "weapons/Drakmor/DamageBase.hpp"

#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"

#include <algorithm>

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(DamageBase) {
    using D = DamageBase;
    r.Field("Effect", &D::Effect);
    r.Field("Owner", &D::Owner);
    r.Field("isOwnerPlayer", &D::isOwnerPlayer);
    r.Field("Damage", &D::Damage);
    r.Field("TargetTag", &D::TargetTag);
    r.Field("IgnoreTag", &D::IgnoreTag);
}

bool DamageBase::DoDamageCheck(const engine::GameObject* object) const {
    // A null object passes, so callers must test for null themselves; an empty IgnoreTag lets
    // every object pass.
    return !object || std::find(IgnoreTag.begin(), IgnoreTag.end(), object->tag) == IgnoreTag.end();
}

void DamageBase::IgnoreSelf(engine::GameObject* other) {
    if (!other) return;
    // Gathered once, then paired with each collider of the other object.
    const auto mine = gameObject()->GetComponentsInChildren<engine::Collider>(true);
    for (engine::Collider* theirs : other->GetComponentsInChildren<engine::Collider>(true))
        for (engine::Collider* own : mine) engine::Physics::IgnoreCollision(own, theirs);
}

}  // namespace Drakmor
