#pragma once
// Small breakable pieces of a vehicle part: a health that damage clamps and lowers, told to
// designers' callbacks. `GlassDO` shatters (a broken-glass material, or the glass hidden, then
// its shards and sound); `MoveableDO` can be shifted. A detachable part kills its pieces when it
// comes loose; a piece at 0 health ignores further damage and kills.
#include "engine/Reflect.hpp"
#include "engine/audio/AudioClip.hpp"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Material;
class MeshFilter;
class ParticleSystem;
class Renderer;
}  // namespace engine

class DamageableObject : public engine::Component {
    SKY_COMPONENT(DamageableObject, engine::Component)
public:
    float Health = 100;
    // No limit by default (the largest float: a saved or copied piece keeps it as a number).
    float MaxDamage = std::numeric_limits<float>::max();
    std::function<void(float)> OnChangeHealthAction;
    std::function<void()> OnDeathAction;
    bool IsInited = false;
    float InitHealth = 0;
    float HealthPercent = 1;

    bool IsDead() const { return Health <= 0; }
    virtual void InitDamageObject();
    float GetClampedDamage(float damage) const;
    virtual void SetDamage(float damage);
    void Kill();
    void Death();
    virtual void DoDeath() {}
    engine::MeshFilter* MeshFilter();
    // The mean of the mesh's vertices in local space, (0, 0, 0) without a mesh; computed once.
    engine::Vector3 LocalCenterPoint();

    void Awake() override;

private:
    engine::Ref<engine::MeshFilter> _MeshFilter;
    std::optional<engine::Vector3> _LocalCenterPoint;
};

class GlassDO : public DamageableObject {
    SKY_COMPONENT(GlassDO, DamageableObject)
public:
    std::shared_ptr<engine::Material> BrokenGlassMaterial;
    // Unset: the first particle system among the glass's children.
    engine::Ref<engine::ParticleSystem> ShardsParticles;
    // The engine's renderers carry one material: the glass is slot 0.
    int GlassMaterialIndex = 0;
    engine::AudioClipPtr DestroyClip;
    engine::Ref<engine::Renderer> Renderer;
    std::vector<std::shared_ptr<engine::Material>> Materials;
    std::shared_ptr<engine::Material> DefaultGlassMaterial;

    void InitDamageObject() override;
    void DoDeath() override;
};

class MoveableDO : public DamageableObject {
    SKY_COMPONENT(MoveableDO, DamageableObject)
public:
    void MoveObject(const engine::Vector3& offset);
};
