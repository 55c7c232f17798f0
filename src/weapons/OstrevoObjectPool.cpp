/*
 * Hands out prebuilt copies of effect templates in rotation, so spawning need not instantiate each
 * time. The first SpawnPooledObj for a registry entry fills it through RunLoopToPoolSpecific;
 * later calls take the copy at nextActive and advance that index. RecyclePooledObj brings a copy
 * back under the pool and deactivates it. The public operations check the registry index first and
 * log an error when it is out of range.
 */
#include "weapons/OstrevoObjectPool.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"

#include <string>

SKY_DEFINE_COMPONENT(OstrevoObjectPool) {
    Singleton<OstrevoObjectPool>::ReflectSingleton(r);
    r.Field("myTransform", &OstrevoObjectPool::myTransform);
    r.Field("objRegistry", &OstrevoObjectPool::objRegistry);
}

void OstrevoObjectPool::Awake() {
    Singleton<OstrevoObjectPool>::Awake();
    if (!myTransform) myTransform = transform();
}

bool OstrevoObjectPool::ValidIndex(int objRegIndex, const char* operation) const {
    if (objRegIndex >= 0 && objRegIndex < static_cast<int>(objRegistry.size())) return true;
    engine::Log::Error(this, std::string("effect pool: ") + operation + " with index " + std::to_string(objRegIndex) +
                                 " outside the registry of " + std::to_string(objRegistry.size()));
    return false;
}

void OstrevoObjectPool::RunLoopToPoolSpecific(int objRegIndex) {
    if (!ValidIndex(objRegIndex, "RunLoopToPoolSpecific")) return;
    MultiDimensionalPool& entry = objRegistry[objRegIndex];
    objectPrefabReference = entry.prefabNameString;
    const bool loads = engine::Assets::TemplateExists(entry.prefabNameString);
    engine::Transform* pool = myTransform ? myTransform.get() : transform();
    engine::Collider* playerCapsule = nullptr;
    // The capsule is fetched just for entries that ask for it; with no player or capsule present,
    // the copies keep colliding as usual.
    if (entry.ignorePlayerCollision)
        if (PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance())
            playerCapsule = p->capsuleCollider.get();
    for (int i = 0; loads && i < entry.poolSize; ++i) {
        engine::GameObject* copy =
            engine::Assets::Instantiate(entry.prefabNameString, pool->position(), pool->rotation());
        // A failed copy ends the loop, so the entry may hold fewer than poolSize; spawning counts
        // the actual copies.
        if (!copy) break;
        if (playerCapsule)
            if (engine::Collider* own = copy->GetComponent<engine::Collider>())
                engine::Physics::IgnoreCollision(own, playerCapsule);
        copy->name = copy->name + " " + std::to_string(i + 1);
        copy->SetActive(false);
        entry.pooledObjs.emplace_back(copy);
        copy->transform()->SetParent(pool);
    }
    if (!loads) engine::Log::Error(this, "effect pool: template '" + entry.prefabNameString + "' does not load");
    // Set even if the template did not load, so later spawns do not retry it and end at the
    // empty-pool warning.
    entry.alreadyPooled = true;
}

engine::GameObject* OstrevoObjectPool::SpawnPooledObj(int objRegIndex, const engine::Vector3& position,
                                                      const engine::Quaternion& rotation) {
    return SpawnPooledObj(objRegIndex, position, rotation, false);
}

engine::GameObject* OstrevoObjectPool::SpawnPooledObj(int objRegIndex, const engine::Vector3& position,
                                                      const engine::Quaternion& rotation, bool doApplySafetyCheck) {
    if (!ValidIndex(objRegIndex, "SpawnPooledObj")) return nullptr;
    if (!objRegistry[objRegIndex].alreadyPooled) RunLoopToPoolSpecific(objRegIndex);
    MultiDimensionalPool& entry = objRegistry[objRegIndex];
    // Copies destroyed with a parent they were lent to leave holes; those turns hand out nothing.
    const int count = static_cast<int>(entry.pooledObjs.size());
    if (count == 0) {
        engine::Log::WarningOnce("pool-empty:" + std::to_string(objRegIndex),
                                 "effect pool: entry " + std::to_string(objRegIndex) + " has no copies");
        return nullptr;
    }
    // nextActive is a registered field and may start outside the present copies, so it is brought
    // back into range before use.
    if (entry.nextActive < 0 || entry.nextActive >= count) entry.nextActive = 0;
    engine::GameObject* copy = entry.pooledObjs[entry.nextActive].get();
    // Three copies come out as 0, 1, 2, 0. The index moves on even over a destroyed copy, so one
    // hole costs one turn and does not block the entry.
    entry.nextActive = entry.nextActive == count - 1 ? 0 : entry.nextActive + 1;
    if (!copy) return nullptr;
    if (doApplySafetyCheck && copy->activeSelf())
        RecyclePooledObj(objRegIndex, copy);
    else
        copy->SetActive(true);
    copy->transform()->SetPositionAndRotation(position, rotation);
    return copy;
}

engine::GameObject* OstrevoObjectPool::RecyclePooledObj(int objRegIndex, engine::GameObject* obj) {
    if (!ValidIndex(objRegIndex, "RecyclePooledObj") || !obj) return obj;
    // An object that is not one of this entry's copies is returned untouched. Reparenting frees a
    // lent copy from its borrower, so it no longer goes down with that parent.
    for (auto& copy : objRegistry[objRegIndex].pooledObjs) {
        if (copy.get() != obj) continue;
        obj->transform()->SetParent(myTransform ? myTransform.get() : transform());
        obj->SetActive(false);
        break;
    }
    return obj;
}
