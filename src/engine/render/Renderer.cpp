/*
 * Holds what drawn components have in common: which material they draw with, their world box and
 * whether a camera sees them. The shared slot is filled by the loader or a setter, while an own
 * material, once present, takes precedence over it.
 */
#include "engine/render/Renderer.hpp"

#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/render/RenderModule.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(Renderer) {
    RegisterEnum<ShadowCastingMode>({{"Off", ShadowCastingMode::Off},
                                     {"On", ShadowCastingMode::On},
                                     {"TwoSided", ShadowCastingMode::TwoSided},
                                     {"ShadowsOnly", ShadowCastingMode::ShadowsOnly}});
    // "material" and "sharedMaterial" fill the same slot: data only names shared materials.
    r.Field("material", &Renderer::sharedMaterialSlot);
    r.Field("sharedMaterial", &Renderer::sharedMaterialSlot);
    r.Field("sortingOrder", &Renderer::sortingOrder);
    r.Field("sortingLayerName", &Renderer::sortingLayerName);
    r.Field("shadowCastingMode", &Renderer::shadowCastingMode);
    r.Field("receiveShadows", &Renderer::receiveShadows);
}

Renderer::Renderer() { RenderModule::Ensure(); }

// Even a call that changes nothing makes the copy, which takes this renderer out of its static
// batch. Later edits to the shared material do not reach the copy.
Material* Renderer::material() {
    if (!own_) {
        own_ = sharedMaterialSlot ? std::make_shared<Material>(*sharedMaterialSlot) : std::make_shared<Material>();
        if (sharedMaterialSlot) own_->name = sharedMaterialSlot->name + " (Instance)";
    }
    return own_.get();
}

// Null falls back to the shared material.
void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    if (!m) {
        own_.reset();
        return;
    }
    own_ = std::move(m);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    sharedMaterialSlot = std::move(m);
    // An own material left here would go on hiding the new shared one.
    own_.reset();
}

Bounds Renderer::ToWorld(const Bounds& local) const {
    Matrix4 m = transform()->localToWorldMatrix();
    Vector3 c = Vector3(m * Vector4(local.center, 1.f));
    // Extents of the transformed box: |M| * e per axis.
    Vector3 e(0);
    // Absolute values stop opposite signs cancelling: extents (1, 2, 3) turned 90 degrees about z
    // become (2, 1, 3).
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k) e[axis] += std::fabs(m[k][axis]) * local.extents[k];
    Bounds out;
    out.center = c;
    out.extents = e;
    return out;
}

Bounds Renderer::bounds() const { return ToWorld(localBounds()); }

bool Renderer::isVisible() const { return IsDrawn() && Camera::AnyCameraSees(bounds()); }

}  // namespace engine
