/*
 * Spawns an item at the object's position plus an offset when Death is called, then throws it
 * upwards from a coroutine.
 */
#include "player/SpawnItemOnDestroy.hpp"

#include "engine/Assets.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"

SKY_DEFINE_COMPONENT(SpawnItemOnDestroy) {
    using S = SpawnItemOnDestroy;
    r.Field("itemToSpawn", &S::itemToSpawn);
    r.Field("SpawnOffset", &S::SpawnOffset);
    r.Field("spawnUpForce", &S::spawnUpForce);
    r.Method("Death", &S::Death);
}

void SpawnItemOnDestroy::Death() {
    if (itemToSpawn.IsSet()) StartCoroutine(Drop());
}

engine::Routine SpawnItemOnDestroy::Drop() {
    engine::Ref<engine::GameObject> item =
        engine::Assets::Instantiate(itemToSpawn.name, transform()->position() + SpawnOffset, engine::Quaternion(1, 0, 0, 0));
    // The push waits for a physics step, and the item is checked again afterwards because it may
    // be gone by then.
    co_await engine::WaitForFixedUpdate();
    if (engine::Rigidbody* body = item ? item->GetComponent<engine::Rigidbody>() : nullptr)
        body->SetVelocity({0, spawnUpForce, 0});
}
