#pragma once
// Plays a blood, punch or block effect at a given place (bound to scene events): a copy of
// the template under this object, whose direct children's particle systems emit at once.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class ParticleSystem;
}

class ParticleEffectsController : public engine::Component {
    SKY_COMPONENT(ParticleEffectsController, engine::Component)
public:
    engine::TemplateRef bloodParticleEffect;
    engine::TemplateRef punchParticleEffect;
    engine::TemplateRef defendParticleEffect;
    engine::Ref<engine::GameObject> tempInstantiated;
    engine::Ref<engine::ParticleSystem> tempParticleEffect;

    void PlayBloodEffect(const engine::Vector3& position, const engine::Quaternion& rotation, const engine::Vector3& rayNormal);
    void PlayPunchHitEffect(const engine::Vector3& position, const engine::Quaternion& rotation, const engine::Vector3& rayNormal);
    void PlayDefendEffect(const engine::Vector3& position, const engine::Quaternion& rotation, const engine::Vector3& rayNormal);
    void PlayerParticleEffect(const engine::TemplateRef& particleToInstantiate, const engine::Vector3& positionToInstantiate,
                              const engine::Quaternion& rotationToAssign, const engine::Vector3& rayNormal);
    // Emits the system's rate over time at once (halves to the even neighbour); the
    // direction is not used.
    static void EmitRotatedParticle(engine::ParticleSystem* partSysToRotate, const engine::Vector3& direction);
};
