#pragma once
// On a missile or bullet: a contact (or a ray along the path flown since the last frame, or
// its own timer) sets it off; it hurts what it struck, or, as a blast, pushes and hurts every
// collider around it by the tag of what it belongs to.
#include "engine/Math.hpp"
#include "player/DamageObject.hpp"
#include "weapons/Drakmor/DamageBase.hpp"

#include <cstdint>

namespace engine {
class Collider;
}

namespace Drakmor {

class Damage : public DamageBase {
    SKY_COMPONENT(Damage, DamageBase)
public:
    DamageObject damageObject;
    uint32_t layerMask = 0;
    bool Explosive = false;
    float DamageRadius = 20;
    bool RayChecker = false;
    float ExplosionRadius = 20;
    float ExplosionForce = 1000;
    bool HitedActive = true;
    float TimeActive = 0;
    float timetemp = 0;
    engine::Vector3 prevpos{0, 0, 0};
    bool isDamageSendForThisFram = false;

    // Sets it off: the effect, the blast when explosive, then back to the pool or destroyed.
    void Active();
    // The damage of one collider by the tag of its body's object (the collider's own object
    // when it has no body).
    void PassDamage(engine::Collider* collider, bool byPlayer);
    // The share of the damage the player takes at `distance`: full within a quarter unit,
    // none from 10 units on, never outside 0..1.
    static float PlayerBlastFactor(float distance);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    bool Dormant() const;
    void Blast();
    bool spent_ = false;
};

}  // namespace Drakmor
