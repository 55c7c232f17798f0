#pragma once
// The hit feedback on top of the effect pool: impact particles and sounds by the surface tag
// of what was hit, bullet marks laid on the hit surface, particle tracers for the non-player
// guns and line tracers for the player's, and the pool index tables of the close-combat effects.
#include "core/base/Singleton.hpp"
#include "engine/Math.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "engine/render/ParticleSystem.hpp"

#include <string>
#include <vector>

class FadeOutDecals;

class WeaponEffects : public Singleton<WeaponEffects> {
    SKY_COMPONENT(WeaponEffects, Singleton<WeaponEffects>)
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    ObjectRef dirtImpact, metalImpact, woodImpact, waterImpact, glassImpact, fleshImpact, stoneImpact;
    ObjectRef explosion, explosionObj;
    ObjectRef impactObj;
    engine::Ref<engine::ParticleSystem> npcTracerParticles, playerTracerParticles;
    std::vector<int> dirtMarksID, metalMarksID, woodMarksID, glassMarksID, stoneMarksID;
    std::vector<int> dirtMarksMeleeID, metalMarksMeleeID, woodMarksMeleeID;
    std::vector<int> hitEffectParticleID, defendEffectParticleID, dustEffectLandParticleID, dustEffectJumpParticleID,
        bloodParticleID;
    int bulletTracerLineRendererID = 0;
    int markObjID = 0;
    std::string hitSound;
    float hitVolumeAmt = 1;
    engine::Ref<engine::ParticleSystem> partSys, tracerParticles;
    std::vector<engine::Particle> activeParticles;
    int numParticlesAlive = 0;
    bool rotateParticle = false;
    float randvel = 0;
    engine::Ref<engine::Transform> cloneParent, cloneDecal, tempObjTransform, cloneTransform;
    engine::Ref<FadeOutDecals> FadeOutDecalsComponent;

    static constexpr int kParticleBuffer = 256;
    static constexpr float kMarkLift = 0.025f;

    // Impact particles and sound by the tag of the hit collider's object. Always true.
    bool ImpactEffects(engine::Collider* hitcol, const engine::Vector3& hitPoint, bool NpcAttack, bool meleeAttack,
                       const engine::Vector3& rayNormal);
    // A mark on the hit surface, unless the surface takes none.
    void BulletMarks(const engine::RaycastHit& hit, bool meleeAttack);
    // A particle tracer (tracerDistSwim is not used).
    void BulletTracers(const engine::Vector3& direction, const engine::Vector3& position, float tracerDist,
                       float tracerDistSwim, bool isPlayer);
    void BulletTracersWithLineRenderer(const engine::Vector3& positionToInstantiate,
                                       const engine::Vector3& targetPosition);
    // Emits the emitter's rate at once; with rotateParticle the newest fly off along `direction`.
    void EmitRotatedParticle(engine::ParticleSystem* emitter, const engine::Vector3& direction);

    void Start() override;

    // Whether a hit object takes no bullet mark (by its layer or tag).
    static bool RefusesMark(const engine::GameObject* object);
    // Emitter rate rounded to the nearest whole number, halves to even.
    static int BurstCount(const engine::ParticleSystem& emitter);
};
