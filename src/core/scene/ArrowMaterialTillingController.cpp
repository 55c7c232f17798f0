/*
 * As the component wakes, turns the local scale of a mesh into a horizontal texture repeat and
 * writes it to the renderer's material. The vertical repeat keeps its configured value.
 */
#include "core/scene/ArrowMaterialTillingController.hpp"

#include "engine/Transform.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/MeshRenderer.hpp"

namespace {
struct RegisterRespectiveNames {
    RegisterRespectiveNames() {
        engine::RegisterEnum<Z_Size_Respective>({{"Y", Z_Size_Respective::Y}, {"Z", Z_Size_Respective::Z}});
    }
} registerRespectiveNames;
}  // namespace

SKY_DEFINE_COMPONENT(ArrowMaterialTillingController) {
    using A = ArrowMaterialTillingController;
    r.Field("_meshRenderer", &A::_meshRenderer);
    r.Field("tillingToSet", &A::tillingToSet);
    r.Field("originalMeshSize", &A::originalMeshSize);
    r.Field("calculateRespectiveTo", &A::calculateRespectiveTo);
    r.Field("dividerValue", &A::dividerValue);
}

void ArrowMaterialTillingController::Awake() {
    if (!_meshRenderer) _meshRenderer = GetComponent<engine::MeshRenderer>();
    // Without a renderer the configured values stay as they are.
    if (!_meshRenderer) return;
    originalMeshSize = _meshRenderer->transform()->localScale();
    const float across = calculateRespectiveTo == Z_Size_Respective::Y ? originalMeshSize.y : originalMeshSize.z;
    // Neither divisor may be zero. A scale of 16 by 1 with the divider 8 gives 16 / 1 / 8 = 2
    // repeats along x.
    tillingToSet.x = originalMeshSize.x / across / dividerValue;
    if (engine::Material* m = _meshRenderer->material()) m->mainTextureScale = tillingToSet;
}
