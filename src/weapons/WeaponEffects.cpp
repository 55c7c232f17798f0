/*
 * Turns a hit or a shot into feedback: a particle burst with a sound, a decal on the surface, or a
 * tracer. The struck object's tag drives both the impact table and the mark lists; marks and line
 * tracers come from OstrevoObjectPool. The particle methods share one buffer, activeParticles,
 * which they fill from an emitter, edit and write back, so its contents mean nothing between
 * calls. ImpactEffects has to set rotateParticle before it calls EmitRotatedParticle, which reads
 * that flag instead of taking it as an argument.
 */
#include "weapons/WeaponEffects.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/LineRenderer.hpp"
#include "weapons/FadeOutDecals.hpp"
#include "weapons/OstrevoObjectPool.hpp"
#include "weapons/PlayerShootingController.hpp"

#include <cmath>
#include <string_view>

SKY_DEFINE_COMPONENT(WeaponEffects) {
    Singleton<WeaponEffects>::ReflectSingleton(r);
    using W = WeaponEffects;
    r.Field("dirtImpact", &W::dirtImpact);
    r.Field("metalImpact", &W::metalImpact);
    r.Field("woodImpact", &W::woodImpact);
    r.Field("waterImpact", &W::waterImpact);
    r.Field("glassImpact", &W::glassImpact);
    r.Field("fleshImpact", &W::fleshImpact);
    r.Field("stoneImpact", &W::stoneImpact);
    r.Field("explosion", &W::explosion);
    r.Field("explosionObj", &W::explosionObj);
    r.Field("npcTracerParticles", &W::npcTracerParticles);
    r.Field("playerTracerParticles", &W::playerTracerParticles);
    r.Field("dirtMarksID", &W::dirtMarksID);
    r.Field("metalMarksID", &W::metalMarksID);
    r.Field("woodMarksID", &W::woodMarksID);
    r.Field("glassMarksID", &W::glassMarksID);
    r.Field("stoneMarksID", &W::stoneMarksID);
    r.Field("dirtMarksMeleeID", &W::dirtMarksMeleeID);
    r.Field("metalMarksMeleeID", &W::metalMarksMeleeID);
    r.Field("woodMarksMeleeID", &W::woodMarksMeleeID);
    r.Field("hitEffectParticleID", &W::hitEffectParticleID);
    r.Field("defendEffectParticleID", &W::defendEffectParticleID);
    r.Field("dustEffectLandParticleID", &W::dustEffectLandParticleID);
    r.Field("dustEffectJumpParticleID", &W::dustEffectJumpParticleID);
    r.Field("bloodParticleID", &W::bloodParticleID);
    r.Field("bulletTracerLineRendererID", &W::bulletTracerLineRendererID);
    r.Field("hitVolumeAmt", &W::hitVolumeAmt);
}

namespace {

// One row ties a tag to its effect. The impact column points to a member of WeaponEffects, not to
// an object, so the table can be constexpr and the real object is looked up on the instance at
// each hit.
struct Surface {
    std::string_view tag;
    engine::Ref<engine::GameObject> WeaponEffects::*impact;
    bool throws;
    const char* sound;
    const char* meleeSound;
};

// By the tag of what was hit; the last row is every other tag.
constexpr Surface kSurfaces[] = {
    {"Wood", &WeaponEffects::woodImpact, true, "WoodImpactSound", "WoodImpactSoundMelee"},
    {"Stone", &WeaponEffects::stoneImpact, true, "StoneImpactSound", "StoneImpactSoundMelee"},
    {"Dirt", &WeaponEffects::dirtImpact, true, "DefaultImpactSound", "DefaultImpactSoundMelee"},
    {"Metal", &WeaponEffects::metalImpact, true, "MetalImpactSound", "MetalImpactSoundMelee"},
    {"Vehicle", &WeaponEffects::metalImpact, true, "MetalImpactSound", "MetalImpactSoundMelee"},
    {"Glass", &WeaponEffects::glassImpact, false, "GlassImpactSound", "GlassImpactSound"},
    {"Water", &WeaponEffects::waterImpact, false, "WaterImpactSound", "WaterImpactSound"},
    {"Flesh", &WeaponEffects::fleshImpact, false, "FleshImpactSound", "FleshImpactSoundMelee"},
    {"Enemy", &WeaponEffects::fleshImpact, false, "FleshImpactSound", "FleshImpactSoundMelee"},
    {"", &WeaponEffects::metalImpact, false, "DefaultImpactSound", "DefaultImpactSoundMelee"},
};

// Rows are tried in table order and the first match wins. The object must not be null, since its
// tag is compared at once.
const Surface& SurfaceOf(const engine::GameObject* object) {
    for (const Surface& s : kSurfaces)
        if (s.tag.empty() || object->CompareTag(s.tag)) return s;
    return kSurfaces[std::size(kSurfaces) - 1];
}

// Firearm hits on an unlisted tag use the metal marks, melee hits the dirt ones. Melee has no list
// of its own for glass, which shares the bullet marks, or for stone, which falls through to dirt.
const std::vector<int>& MarksOf(const WeaponEffects& e, const engine::GameObject* object, bool melee) {
    if (!melee) {
        if (object->CompareTag("Dirt")) return e.dirtMarksID;
        if (object->CompareTag("Metal")) return e.metalMarksID;
        if (object->CompareTag("Wood")) return e.woodMarksID;
        if (object->CompareTag("Glass")) return e.glassMarksID;
        if (object->CompareTag("Stone")) return e.stoneMarksID;
        return e.metalMarksID;
    }
    if (object->CompareTag("Dirt")) return e.dirtMarksMeleeID;
    if (object->CompareTag("Metal")) return e.metalMarksMeleeID;
    if (object->CompareTag("Wood")) return e.woodMarksMeleeID;
    if (object->CompareTag("Glass")) return e.glassMarksID;
    return e.dirtMarksMeleeID;
}

// Compares the squared distance from (1, 1, 1) with 1e-10, so rounding noise does not count as
// scaling. A scale of (1.001, 1, 1) gives about 1e-6 and counts as different.
bool DiffersFromOne(const engine::Vector3& scale) {
    const engine::Vector3 d = scale - engine::Vector3(1, 1, 1);
    return glm::dot(d, d) >= 1e-10f;
}

engine::Vector3 Reciprocal(const engine::Vector3& s) { return {1.f / s.x, 1.f / s.y, 1.f / s.z}; }

}  // namespace

void WeaponEffects::Start() { activeParticles.resize(kParticleBuffer); }

int WeaponEffects::BurstCount(const engine::ParticleSystem& emitter) {
    return static_cast<int>(std::nearbyint(emitter.emission.rateOverTime));
}

bool WeaponEffects::ImpactEffects(engine::Collider* hitcol, const engine::Vector3& hitPoint, bool NpcAttack,
                                  bool meleeAttack, const engine::Vector3& rayNormal) {
    if (!hitcol) return true;
    const Surface& surface = SurfaceOf(hitcol->gameObject());
    impactObj = (this->*surface.impact).get();
    rotateParticle = surface.throws;
    hitSound = meleeAttack ? surface.meleeSound : surface.sound;
    if (engine::GameObject* impact = impactObj.get()) {
        impact->SetActive(true);
        impact->transform()->SetPosition(hitPoint);
        engine::Transform* t = impact->transform();
        // Only direct children are searched. The SetActive call above has to come first, because
        // an emitter under an inactive effect object fails the activeInHierarchy test.
        for (int i = 0; i < t->childCount(); ++i) {
            engine::ParticleSystem* emitter = t->GetChild(i)->GetComponent<engine::ParticleSystem>();
            if (emitter && emitter->gameObject()->activeInHierarchy()) EmitRotatedParticle(emitter, rayNormal);
        }
    }
    GlobalAudioPlayer::PlaySFXAtPosition(hitSound, hitPoint);
    // Kept for the mixer: quieter for the player's guns that fire several rays at once.
    hitVolumeAmt = 1;
    if (!NpcAttack)
        if (PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance())
            if (PlayerShootingController* shooting = p->shootingController.get())
                if (shooting->GetCurrentWeaponProjectileCount() > 1) hitVolumeAmt = 0.2f;
    return true;
}

void WeaponEffects::EmitRotatedParticle(engine::ParticleSystem* emitter, const engine::Vector3& direction) {
    if (!emitter) return;
    partSys = emitter;
    const float rate = emitter->emission.rateOverTime;
    emitter->Emit(BurstCount(*emitter));
    if (!rotateParticle) return;
    // GetParticles writes through a raw pointer, so the buffer must have its full size even if
    // Start has not run yet.
    if (activeParticles.size() < kParticleBuffer) activeParticles.resize(kParticleBuffer);
    numParticlesAlive = emitter->GetParticles(activeParticles.data(), kParticleBuffer);
    const float startSpeed = emitter->main.startSpeed;
    // Walks back from the end of the array, where the newest particles are taken to be, and stops
    // after the fresh burst. With 10 alive and a rate of 3, i takes 9, 8 and 7 and the loop ends
    // at 6; older particles keep their velocity.
    for (int i = numParticlesAlive - 1; i >= 0 && static_cast<float>(i) > numParticlesAlive - 1 - rate; --i) {
        // An even chance of a slow or a fast particle: with a start speed of 4, the first branch
        // gives 0.4 to 4 and the second 5 to 7.
        const float r = engine::Random::Value();
        if (r > 0.5f)
            randvel = startSpeed * engine::Mathf::Clamp(engine::Random::Value(), 0.1f, 1.f);
        else
            randvel = startSpeed + startSpeed * engine::Mathf::Clamp(engine::Random::Value(), 0.25f, 0.75f);
        if (i < kParticleBuffer) activeParticles[i].velocity = direction * randvel;
    }
    emitter->SetParticles(activeParticles.data(), numParticlesAlive);
}

// Layers 9 and 27 refuse marks whatever the tag. Flesh and Water also have rows in the impact
// table, so they can still give particles and a sound.
bool WeaponEffects::RefusesMark(const engine::GameObject* object) {
    if (object->layer == 9 || object->layer == 27) return true;
    for (std::string_view tag : {"NoHitMark", "PickUp", "Flesh", "Usable", "Water"})
        if (object->CompareTag(tag)) return true;
    return false;
}

void WeaponEffects::BulletMarks(const engine::RaycastHit& hit, bool meleeAttack) {
    if (!hit.collider) return;
    engine::GameObject* struck = hit.collider->gameObject();
    const std::vector<int>& ids = MarksOf(*this, struck, meleeAttack);
    // Checked before the random pick, which needs at least one id. The log key holds the tag, so
    // each tag is reported once.
    if (ids.empty()) {
        engine::Log::WarningOnce("marks-empty:" + struck->tag, "bullet marks: no mark ids for tag " + struck->tag);
        return;
    }
    markObjID = ids[engine::Random::Range(0, static_cast<int>(ids.size()))];
    if (RefusesMark(struck)) return;
    OstrevoObjectPool* pool = OstrevoObjectPool::Instance();
    if (!pool) return;
    engine::GameObject* holder =
        pool->SpawnPooledObj(markObjID, hit.point + hit.normal * kMarkLift, engine::Quaternion(1, 0, 0, 0));
    if (!holder || holder->transform()->childCount() == 0) return;
    engine::Transform* decal = holder->transform()->GetChild(0);
    FadeOutDecalsComponent = decal->GetComponent<FadeOutDecals>();
    FadeOutDecals* fade = FadeOutDecalsComponent.get();
    // A FadeOutDecals component may name its own holder and decal transforms; otherwise the pooled
    // object and its first child are used.
    cloneParent = fade && fade->parentObjTransform ? fade->parentObjTransform.get() : holder->transform();
    cloneDecal = fade && fade->myTransform ? fade->myTransform.get() : decal;
    if (fade) fade->InitializeDecal();

    engine::Transform* holderT = cloneParent.get();
    engine::Transform* decalT = cloneDecal.get();
    // Detached first so that the changes to the holder below do not drag the decal along. With no
    // parent, its local scale is also its full scale, which is stored here and restored after it
    // is attached again.
    decalT->SetParent(nullptr, true);
    decalT->SetRotation(engine::FromToRotation(engine::Vec3::up, hit.normal));
    const engine::Vector3 decalScale = decalT->localScale();

    engine::Transform* surface = struck->transform();
    tempObjTransform = surface;
    holderT->SetParent(surface, true);
    holderT->SetLocalScale({1, 1, 1});
    holderT->SetRotation(surface->rotation());
    // Counter the surface's scale so the mark keeps its designed size.
    engine::Transform* P = holderT->parent();
    // P is the struck surface and is countered first; its parent matters only when the surface is
    // unscaled and not the root. A surface scaled (2, 1, 4) gives the holder (0.5, 1, 0.25), so
    // the product is 1 on each axis.
    engine::Transform* G = P ? P->parent() : nullptr;
    if (P && (DiffersFromOne(P->localScale()) || P == surface->root()))
        holderT->SetLocalScale(Reciprocal(P->localScale()));
    else if (G && DiffersFromOne(G->localScale()))
        holderT->SetLocalScale(Reciprocal(G->localScale()));

    decalT->SetParent(holderT, true);
    decalT->SetLocalScale(decalScale);
    if (meleeAttack) {
        decalT->RotateAround(hit.point, hit.normal, static_cast<float>(engine::Random::Range(-70, 70)));
    } else {
        // Bullet marks also vary in size: one offset goes on both x and z, so a scale of 1 becomes
        // 0.75 to 1.25 there while y stays.
        const float r = engine::Random::Range(-0.25f, 0.25f);
        engine::Vector3 s = decalT->localScale();
        decalT->SetLocalScale({s.x + r, s.y, s.z + r});
        decalT->RotateAround(hit.point, hit.normal, static_cast<float>(engine::Random::Range(-50, 50)));
    }
    // The surface was only a temporary parent for working out rotation and scale. The holder ends
    // up under the pool, not in the struck object's hierarchy.
    holderT->SetParent(pool->myTransform ? pool->myTransform.get() : pool->transform(), true);
    cloneParent.Reset();
    cloneDecal.Reset();
    FadeOutDecalsComponent.Reset();
    tempObjTransform.Reset();
    cloneTransform.Reset();
}

void WeaponEffects::BulletTracers(const engine::Vector3& direction, const engine::Vector3& position, float tracerDist,
                                  float /*tracerDistSwim*/, bool isPlayer) {
    tracerParticles = isPlayer ? playerTracerParticles.get() : npcTracerParticles.get();
    engine::ParticleSystem* emitter = tracerParticles.get();
    if (!emitter) return;
    emitter->transform()->SetPosition(position + direction * tracerDist);
    emitter->Emit(BurstCount(*emitter));
    if (activeParticles.size() < kParticleBuffer) activeParticles.resize(kParticleBuffer);
    const int count = emitter->GetParticles(activeParticles.data(), kParticleBuffer);
    // Only the last particle is aimed, at the emitter's start speed. With nothing alive there is
    // no last element to touch.
    if (count > 0) activeParticles[count - 1].velocity = direction * emitter->main.startSpeed;
    emitter->SetParticles(activeParticles.data(), count);
}

void WeaponEffects::BulletTracersWithLineRenderer(const engine::Vector3& positionToInstantiate,
                                                  const engine::Vector3& targetPosition) {
    OstrevoObjectPool* pool = OstrevoObjectPool::Instance();
    if (!pool) return;
    engine::GameObject* tracer =
        pool->SpawnPooledObj(bulletTracerLineRendererID, positionToInstantiate, engine::Quaternion(1, 0, 0, 0));
    if (!tracer) return;
    engine::LineRenderer* line = tracer->GetComponent<engine::LineRenderer>();
    if (!line) line = tracer->GetComponentInChildren<engine::LineRenderer>();
    if (!line) return;
    // Both ends are written by index, so the line needs at least two points; a longer one keeps
    // its length.
    if (static_cast<int>(line->positions.size()) < 2) line->SetPositionCount(2);
    line->SetPosition(0, positionToInstantiate);
    line->SetPosition(1, targetPosition);
}
