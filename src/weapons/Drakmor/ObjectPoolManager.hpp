#pragma once
// The missile launcher's object pool: every copy made so far, reused by template when free.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

namespace Drakmor {

class ObjectPool;

class ObjectPoolManager : public engine::Component {
    SKY_COMPONENT(ObjectPoolManager, engine::Component)
public:
    std::vector<engine::Ref<ObjectPool>> usedObject;

    // A free copy of the template, re-armed, or a new one (kept when it carries a pooled-object
    // component). Null when the template cannot be made.
    engine::GameObject* Instantiate(const std::string& prefab, const engine::Vector3& position,
                                    const engine::Quaternion& rotation, float lifeTime = 0);
    // Destroys every copy and forgets them.
    void ClearPool();
    // Copies made so far (for tests and the report).
    int CopiesMade() const { return copiesMade_; }

private:
    int copiesMade_ = 0;
};

}  // namespace Drakmor
