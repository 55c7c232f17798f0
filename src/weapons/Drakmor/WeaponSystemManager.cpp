/*
 * Fills the shared registry on waking and empties it when destroyed, so code without a reference
 * to the scene's pool or finder can reach them statically in between.
 */
#include "weapons/Drakmor/WeaponSystemManager.hpp"

#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"
#include "weapons/Drakmor/FinderPool.hpp"
#include "weapons/Drakmor/ObjectPoolManager.hpp"
#include "weapons/Drakmor/WeaponSystem.hpp"

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(WeaponSystemManager) {}

void WeaponSystemManager::Awake() {
    // Its own object's first, so a scene being built finds them before they are enabled.
    ObjectPoolManager* pool = GetComponent<ObjectPoolManager>();
    FinderPool* finder = GetComponent<FinderPool>();
    // A scene-wide search is the fallback; either entry may still end up null.
    WeaponSystem::Pool = pool ? pool : engine::FindObjectOfType<ObjectPoolManager>();
    WeaponSystem::Finder = finder ? finder : engine::FindObjectOfType<FinderPool>();
}

void WeaponSystemManager::OnDestroy() {
    // Cleared before the reset, which drops the reference needed to reach it.
    if (ObjectPoolManager* pool = WeaponSystem::Pool.get()) pool->ClearPool();
    WeaponSystem::Pool.Reset();
    WeaponSystem::Finder.Reset();
}

}  // namespace Drakmor
