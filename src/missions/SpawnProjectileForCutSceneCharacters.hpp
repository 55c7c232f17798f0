#pragma once
// A cut-scene gunman's shot: an animation event creates the cut-scene bullet at the muzzle,
// facing where the muzzle points.
#include "engine/Reflect.hpp"

#include <string>

class SpawnProjectileForCutSceneCharacters : public engine::Component {
    SKY_COMPONENT(SpawnProjectileForCutSceneCharacters, engine::Component)
public:
    engine::Ref<engine::Transform> spawnPositionTransform;

    static constexpr const char* kProjectileTemplate = "ProjectileBulletCutScene";

    // The name does not choose the template: every shot is the one cut-scene bullet.
    void SpawnProjectile(const std::string& projectileName);
};
