#include "vehicles/HelicopterControls.hpp"

#include "engine/Random.hpp"
#include "engine/animation/Animator.hpp"
#include "player/HealthSystem.hpp"

SKY_DEFINE_COMPONENT(HelicopterControls) {
    r.Field("healthSystem", &HelicopterControls::healthSystem);
    r.Field("hitAnimator", &HelicopterControls::hitAnimator);
}

void HelicopterControls::Hit(float damage, bool isDamageByPlayer, engine::GameObject* /*inflictor*/,
                             const engine::Vector3& /*pointOfHit*/, bool /*doKnockBack*/) {
    if (HealthSystem* health = healthSystem.get()) health->SubstractHealth(damage, isDamageByPlayer);
    if (engine::Animator* animator = hitAnimator.get()) {
        animator->SetTrigger("Hit");
        animator->SetInteger("HitIndex", engine::Random::Range(0, 3));
    }
}
