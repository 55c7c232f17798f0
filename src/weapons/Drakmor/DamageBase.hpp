#pragma once
// The base of the missile launcher's damage components: its hit effect, who fired, and the
// tags to reach and to ignore.
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

namespace Drakmor {

class ObjectPool;

class DamageBase : public engine::Component {
    SKY_COMPONENT(DamageBase, engine::Component)
public:
    engine::TemplateRef Effect;
    engine::Ref<engine::GameObject> Owner;
    bool isOwnerPlayer = false;
    int Damage = 20;
    engine::Ref<ObjectPool> objectPool;
    std::vector<std::string> TargetTag{"Enemy"};
    std::vector<std::string> IgnoreTag;

    bool DoDamageCheck(const engine::GameObject* object) const;
    // No contacts between this object's colliders and those of `other` and its children.
    void IgnoreSelf(engine::GameObject* other);
};

}  // namespace Drakmor
