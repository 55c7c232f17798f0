#pragma once
// The scene's one hitscan shooter. It sits on the aiming object (its forward is the player's
// aim); the player's guns copy their statistics, spread and muzzle into it and ask it to fire.
// It casts the rays with spread, pushes what they hit, applies the damage by the tag of what
// they hit and draws tracers, impacts and bullet marks; after each frame's updates it colours
// the aim reticle by what lies under the aim. It also carries the current gun's bullet type.
#include "core/base/EnumsClass.hpp"
#include "engine/Math.hpp"
#include "engine/Ray.hpp"
#include "engine/Reflect.hpp"
#include "engine/physics/PhysicsTypes.hpp"

#include <cstdint>

class HealthSystem;
class PlayerCharacterScriptsContainer;

class RaycastFireController : public engine::Component {
    SKY_COMPONENT(RaycastFireController, engine::Component)
public:
    BulletType currentWeaponBulletTypes = BulletType::_5p56mm;
    float force = 500;
    float damage = 50;
    float range = 100;
    uint32_t mask = 0;
    uint32_t layerMaskForUIAim = 0;
    int projectilecount = 1;
    float inaccuracy = 0.1f;
    engine::Ref<engine::Transform> currentmuzzle;
    engine::Vector3 directionTowardsTargetPoint{0, 0, 0};
    bool autoAimAssist = false;
    float autoAssistRange = 50;
    engine::Vector3 fwrd{0, 0, 0};
    engine::Ray ray{};
    engine::RaycastHit hit{};
    engine::Ref<HealthSystem> tempHealthSystem;

    static inline const engine::Color kEnemyColor{1, 0, 0, 1};
    static inline const engine::Color kCompanionColor{0, 1, 0, 1};
    static inline const engine::Color kPlainColor{1, 1, 1, 1};

    // One shot: the trigger "Shoot" on the player, then projectilecount rays.
    void fire();
    // One ray with spread.
    void firebullet();
    void RefreshAssistControls(bool forcedValue) { autoAimAssist = forcedValue; }
    void RefreshAssistControls() {}
    void PlaySound() {}
    PlayerCharacterScriptsContainer* PCSCInstance() const;

    // The reticle step.
    void LateUpdate() override;

private:
    void ApplyDamage(const engine::RaycastHit& rayHit, float rayDamage);
    engine::Vector3 MuzzlePosition() const;
    // Report only a change of the reticle's colour.
    int lastReticle_ = -1;
};
