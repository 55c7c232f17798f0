#pragma once
// Base of everything drawn: a material, an enabled flag, world bounds and visibility.
#include "engine/Bounds.hpp"
#include "engine/Component.hpp"
#include "engine/render/Material.hpp"

#include <memory>
#include <string>

namespace engine {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Component {
    SKY_COMPONENT(Renderer, Component)
public:
    Renderer();

    // This renderer's own material: made from the shared one on first use, so changes
    // stay on this renderer. Never null.
    Material* material();
    void SetMaterial(std::shared_ptr<Material> m);
    // The material shared with every renderer that names it; null when none was given.
    Material* sharedMaterial() const { return sharedMaterialSlot.get(); }
    const std::shared_ptr<Material>& sharedMaterialPtr() const { return sharedMaterialSlot; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    bool hasOwnMaterial() const { return own_ != nullptr; }
    // What a front end draws with: the own material when made, else the shared one (may be null).
    const Material* drawnMaterial() const { return own_ ? own_.get() : sharedMaterialSlot.get(); }

    // World-space box around what is drawn: the local bounds through the transform.
    Bounds bounds() const;
    virtual Bounds localBounds() const { return Bounds(); }
    // Seen by any enabled camera this frame (through the camera module's test).
    bool isVisible() const;
    // Enabled, on an active object and not culled by a level-of-detail group.
    bool IsDrawn() const { return isActiveAndEnabled() && !lodCulled; }

    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    bool lodCulled = false;  // written by LODGroup

protected:
    // Local bounds to world: the eight corners through the transform's matrix.
    Bounds ToWorld(const Bounds& local) const;

public:
    // The loader's slot for the shared material (an asset name or inline fields); code uses the accessors.
    std::shared_ptr<Material> sharedMaterialSlot;

private:
    std::shared_ptr<Material> own_;
};

}  // namespace engine
