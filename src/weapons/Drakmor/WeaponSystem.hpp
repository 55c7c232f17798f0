#pragma once
// The missile launcher's shared registry: the scene's object pool and target finder, set by
// the scene's weapon-system manager. Either may be absent; users then make and destroy plain
// copies (and, without a finder, neither seek nor draw lock-on marks).
#include "engine/Math.hpp"
#include "engine/Object.hpp"

#include <string>

namespace engine {
class GameObject;
}

namespace Drakmor {

class ObjectPoolManager;
class FinderPool;

struct WeaponSystem {
    static engine::Ref<ObjectPoolManager> Pool;
    static engine::Ref<FinderPool> Finder;

    // A copy of the template through the pool when there is one; a plain copy otherwise, then
    // destroyed after `lifeTime` when that is above 0.
    static engine::GameObject* Spawn(const std::string& templateName, const engine::Vector3& position,
                                     const engine::Quaternion& rotation, float lifeTime);
    // A pooled copy goes back to its pool; a plain one is destroyed.
    static void Release(engine::GameObject* object);
};

}  // namespace Drakmor
