/*
 * Hands out copies of templates, taking an idle one with the same Prefab name before making a new
 * one. Both paths go through ObjectPool::OnSpawn, so a fresh copy and a reused one start in the
 * same state.
 */
#include "weapons/Drakmor/ObjectPoolManager.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"
#include "weapons/Drakmor/ObjectPool.hpp"

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(ObjectPoolManager) {}

engine::GameObject* ObjectPoolManager::Instantiate(const std::string& prefab, const engine::Vector3& position,
                                                   const engine::Quaternion& rotation, float lifeTime) {
    for (auto& ref : usedObject) {
        ObjectPool* p = ref.get();
        // An entry whose object is gone reads as null and is passed over; it stays in the list
        // until ClearPool.
        if (!p || p->Active || p->Prefab != prefab) continue;
        // The scale it was made with is the template's.
        p->OnSpawn(position, p->scaleTemp, rotation, prefab, lifeTime);
        return p->gameObject();
    }
    engine::GameObject* copy = engine::Assets::Instantiate(prefab, position, rotation);
    if (!copy) return nullptr;
    // Counts only real instantiations, not reuses, and ClearPool leaves it as it is.
    ++copiesMade_;
    if (ObjectPool* p = copy->GetComponent<ObjectPool>()) {
        p->OnSpawn(position, copy->transform()->localScale(), rotation, prefab, lifeTime);
        usedObject.emplace_back(p);
    }
    return copy;
}

void ObjectPoolManager::ClearPool() {
    for (auto& ref : usedObject)
        if (ObjectPool* p = ref.get()) engine::Destroy(p->gameObject());
    usedObject.clear();
}

}  // namespace Drakmor
