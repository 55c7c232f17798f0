/*
 * Turns three play requests, which differ just in their template, into one shared path: copy the
 * template at the given place under this object, switch the copy on, then make each direct child's
 * particle system emit one burst. The two temp references are overwritten as it goes, so they show
 * the latest copy and the last child looked at.
 */
#include "player/ParticleEffectsController.hpp"

#include "engine/Assets.hpp"
#include "engine/Transform.hpp"
#include "engine/render/ParticleSystem.hpp"

#include <cmath>

SKY_DEFINE_COMPONENT(ParticleEffectsController) {
    using P = ParticleEffectsController;
    r.Field("bloodParticleEffect", &P::bloodParticleEffect);
    r.Field("punchParticleEffect", &P::punchParticleEffect);
    r.Field("defendParticleEffect", &P::defendParticleEffect);
}

void ParticleEffectsController::PlayBloodEffect(const engine::Vector3& p, const engine::Quaternion& r,
                                                const engine::Vector3& n) {
    PlayerParticleEffect(bloodParticleEffect, p, r, n);
}
void ParticleEffectsController::PlayPunchHitEffect(const engine::Vector3& p, const engine::Quaternion& r,
                                                   const engine::Vector3& n) {
    PlayerParticleEffect(punchParticleEffect, p, r, n);
}
void ParticleEffectsController::PlayDefendEffect(const engine::Vector3& p, const engine::Quaternion& r,
                                                 const engine::Vector3& n) {
    PlayerParticleEffect(defendParticleEffect, p, r, n);
}

void ParticleEffectsController::PlayerParticleEffect(const engine::TemplateRef& particle, const engine::Vector3& position,
                                                     const engine::Quaternion& rotation, const engine::Vector3& normal) {
    if (!particle.IsSet()) return;
    engine::GameObject* copy = engine::Assets::Instantiate(particle.name, position, rotation, transform());
    // Stored before the null check, so a failed copy also clears the reference to the previous
    // one.
    tempInstantiated = copy;
    if (!copy) return;
    // The copy must be active before the loop, which skips systems that are not active in the
    // hierarchy.
    copy->SetActive(true);
    engine::Transform* t = copy->transform();
    // Only direct children are started.
    for (int i = 0; i < t->childCount(); ++i) {
        tempParticleEffect = t->GetChild(i)->gameObject()->GetComponent<engine::ParticleSystem>();
        if (engine::ParticleSystem* system = tempParticleEffect.get();
            system && system->gameObject()->activeInHierarchy())
            EmitRotatedParticle(system, normal);
    }
}

void ParticleEffectsController::EmitRotatedParticle(engine::ParticleSystem* system, const engine::Vector3& /*direction*/) {
    if (!system) return;
    // With the default rounding mode a rate of 2.5 emits 2 particles and 3.5 emits 4.
    system->Emit(static_cast<int>(std::nearbyint(system->emission.rateOverTime)));
}
