/*
 * The candidates come from WeaponSystem::Finder, one list per tag, and are taken in list order
 * rather than nearest first. Without a finder or a set ChainObject the enabling does nothing more
 * than set the flag.
 */
#include "weapons/Drakmor/ChainDamage.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"
#include "weapons/Drakmor/FinderPool.hpp"
#include "weapons/Drakmor/WeaponSystem.hpp"

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(ChainDamage) {
    using C = ChainDamage;
    r.Field("ChainObject", &C::ChainObject);
    r.Field("NumberChain", &C::NumberChain);
    r.Field("Distance", &C::Distance);
    r.Field("Direction", &C::Direction);
}

void ChainDamage::OnEnable() {
    actived = true;
    FinderPool* finder = WeaponSystem::Finder.get();
    if (!finder || !ChainObject.IsSet()) return;
    int linked = 0;
    const engine::Vector3 from = transform()->position();
    for (const std::string& tag : TargetTag)
        for (auto& ref : finder->FindTargetTag(tag).Targets) {
            engine::GameObject* go = ref.get();
            // The count runs across all tags together, so NumberChain caps the total and not each
            // tag.
            if (!go || linked >= NumberChain) continue;
            const engine::Vector3 to = go->transform()->position() - from;
            const float d = glm::length(to);
            // Direction is a cosine: the default 0.5 accepts targets up to 60 degrees off the
            // forward axis. Testing d first keeps to / d from dividing by zero.
            if (d <= 0 || d > Distance || glm::dot(to / d, transform()->forward()) < Direction) continue;
            if (engine::GameObject* link = WeaponSystem::Spawn(ChainObject.name, go->transform()->position(),
                                                               engine::LookRotation(to / d), 1.f))
                link->SendMessage("ApplyDamage", engine::Value(Damage), engine::SendMessageOptions::DontRequireReceiver);
            // The target takes the damage even when no copy could be spawned.
            go->SendMessage("ApplyDamage", engine::Value(Damage), engine::SendMessageOptions::DontRequireReceiver);
            ++linked;
        }
}

}  // namespace Drakmor
