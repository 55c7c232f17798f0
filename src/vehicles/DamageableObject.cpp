/*
 * Gives a breakable piece a health that damage lowers, and runs its death when that reaches zero.
 * SetDamage and Kill announce the change and then the death through callbacks, before the
 * overridable DoDeath does the visible part. Initialisation has to come before damage, because
 * HealthPercent is measured against the health stored then. GlassDO extends both ends: it prepares
 * its shards and materials at initialisation and uses them in DoDeath.
 */
#include "vehicles/DamageableObject.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Renderer.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(DamageableObject) {
    using D = DamageableObject;
    r.Field("Health", &D::Health);
    r.Field("MaxDamage", &D::MaxDamage);
    r.Method("Kill", &D::Kill);
    r.Method("Death", &D::Death);
}

SKY_DEFINE_COMPONENT(GlassDO) {
    using G = GlassDO;
    r.Field("BrokenGlassMaterial", &G::BrokenGlassMaterial);
    r.Field("ShardsParticles", &G::ShardsParticles);
    r.Field("GlassMaterialIndex", &G::GlassMaterialIndex);
    r.Field("DestroyClip", &G::DestroyClip);
    r.Field("Renderer", &G::Renderer);
}

SKY_DEFINE_COMPONENT(MoveableDO) {}

void DamageableObject::Awake() {
    // The guard lets InitDamageObject be called earlier by hand; a second run would take an
    // already lowered Health as the full value.
    if (!IsInited) InitDamageObject();
}

void DamageableObject::InitDamageObject() {
    IsInited = true;
    InitHealth = Health;
    HealthPercent = 1;
}

// Negative damage becomes 0, so it cannot heal. MaxDamage must not be negative, since std::clamp
// needs its bounds in order.
float DamageableObject::GetClampedDamage(float damage) const { return std::clamp(damage, 0.f, MaxDamage); }

void DamageableObject::SetDamage(float damage) {
    damage = GetClampedDamage(damage);
    if (Health <= 0) return;
    Health -= damage;
    // With InitHealth 100, damage of 30 leaves Health 70 and a percent of 0.7. Health itself may
    // drop below 0, but the percent stops there.
    HealthPercent = InitHealth > 0 ? std::clamp(Health / InitHealth, 0.f, 1.f) : 0.f;
    if (OnChangeHealthAction) OnChangeHealthAction(-damage);
    if (Health <= 0) {
        if (OnDeathAction) OnDeathAction();
        DoDeath();
    }
}

void DamageableObject::Kill() {
    if (Health <= 0) return;
    // Told before Health is zeroed, so the callback gets the full remaining amount and still sees
    // the old Health; SetDamage tells it after the change.
    if (OnChangeHealthAction) OnChangeHealthAction(-Health);
    HealthPercent = 0;
    Health = 0;
    if (OnDeathAction) OnDeathAction();
    DoDeath();
}

void DamageableObject::Death() {
    // Neither checks nor changes Health, so calling it again repeats the callback and the effects.
    if (OnDeathAction) OnDeathAction();
    DoDeath();
}

engine::MeshFilter* DamageableObject::MeshFilter() {
    if (!_MeshFilter) _MeshFilter = GetComponent<engine::MeshFilter>();
    return _MeshFilter.get();
}

engine::Vector3 DamageableObject::LocalCenterPoint() {
    if (_LocalCenterPoint) return *_LocalCenterPoint;
    engine::Vector3 sum{0, 0, 0};
    engine::MeshFilter* filter = MeshFilter();
    const engine::Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
    if (mesh && !mesh->vertices.empty()) {
        for (const engine::Vector3& v : mesh->vertices) sum += v;
        sum /= static_cast<float>(mesh->vertices.size());
    }
    // The zero of a missing or empty mesh is stored as well, and a mesh swapped in later does not
    // change the result.
    _LocalCenterPoint = sum;
    return sum;
}

void GlassDO::InitDamageObject() {
    DamageableObject::InitDamageObject();
    if (!ShardsParticles) ShardsParticles = gameObject()->GetComponentInChildren<engine::ParticleSystem>(true);
    if (ShardsParticles) ShardsParticles->gameObject()->SetActive(false);
    if (!Renderer) Renderer = GetComponent<engine::Renderer>();
    Materials.clear();
    if (engine::Renderer* r = Renderer.get()) Materials.push_back(r->sharedMaterialPtr());
    // Without a renderer the list is empty and DefaultGlassMaterial is left as it was.
    if (GlassMaterialIndex >= 0 && GlassMaterialIndex < static_cast<int>(Materials.size()))
        DefaultGlassMaterial = Materials[static_cast<size_t>(GlassMaterialIndex)];
}

void GlassDO::DoDeath() {
    // Gated debug lines: a shattering window is no error of a clean run.
    AmbrelDebugExtensions::LogError("Death Called", this);
    if (engine::Renderer* r = Renderer.get()) {
        if (BrokenGlassMaterial) {
            // A fresh copy for each pane, so changing one broken pane's material leaves the shared
            // one alone.
            r->SetMaterial(std::make_shared<engine::Material>(*BrokenGlassMaterial));
            AmbrelDebugExtensions::LogError("Broken", this);
        } else {
            r->SetEnabled(false);
        }
    }
    if (engine::ParticleSystem* shards = ShardsParticles.get()) {
        // InitDamageObject switched this object off, so it has to be active again before the burst
        // is played.
        shards->gameObject()->SetActive(true);
        shards->Play();
    }
    if (DestroyClip) engine::AudioSource::PlayClipAtPoint(DestroyClip, transform()->position());
}

void MoveableDO::MoveObject(const engine::Vector3& offset) {
    transform()->SetLocalPosition(transform()->localPosition() + offset);
}
