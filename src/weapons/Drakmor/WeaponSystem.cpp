/*
 * Makes and disposes of copies of templates, through the registered pool when there is one and by
 * plain instantiation and destruction otherwise. Release judges by the copy's own component, so
 * callers need not remember how it was made.
 */
#include "weapons/Drakmor/WeaponSystem.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "weapons/Drakmor/ObjectPool.hpp"
#include "weapons/Drakmor/ObjectPoolManager.hpp"

namespace Drakmor {

engine::Ref<ObjectPoolManager> WeaponSystem::Pool;
engine::Ref<FinderPool> WeaponSystem::Finder;

engine::GameObject* WeaponSystem::Spawn(const std::string& templateName, const engine::Vector3& position,
                                        const engine::Quaternion& rotation, float lifeTime) {
    if (templateName.empty()) return nullptr;
    if (ObjectPoolManager* pool = Pool.get()) return pool->Instantiate(templateName, position, rotation, lifeTime);
    engine::GameObject* copy = engine::Assets::Instantiate(templateName, position, rotation);
    // A lifeTime of 0 or less leaves the copy alive until it is released.
    if (copy && lifeTime > 0) engine::Destroy(copy, lifeTime);
    return copy;
}

void WeaponSystem::Release(engine::GameObject* object) {
    if (!object) return;
    if (ObjectPool* pooled = object->GetComponent<ObjectPool>(); pooled && pooled->Active)
        pooled->Destroying();
    else
        engine::Destroy(object);
}

}  // namespace Drakmor
