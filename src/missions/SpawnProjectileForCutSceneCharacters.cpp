/*
 * Writes a log entry, then instantiates the fixed bullet template at the muzzle's position, turned
 * along its forward direction. When the muzzle reference is unset, the call ends after the log
 * entry and creates nothing.
 */
#include "missions/SpawnProjectileForCutSceneCharacters.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/Assets.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(SpawnProjectileForCutSceneCharacters) {
    using T = SpawnProjectileForCutSceneCharacters;
    r.Field("spawnPositionTransform", &T::spawnPositionTransform);
    r.Method("SpawnProjectile", &T::SpawnProjectile);
}

void SpawnProjectileForCutSceneCharacters::SpawnProjectile(const std::string& /*projectileName*/) {
    AmbrelDebugExtensions::LogError("SpawnProjectile");
    engine::Transform* muzzle = spawnPositionTransform.get();
    if (!muzzle) return;
    engine::Assets::Instantiate(kProjectileTemplate, muzzle->position(), engine::LookRotation(muzzle->forward()));
}
