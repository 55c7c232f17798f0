/*
 * Writes the two fade distances into the material of each listed renderer, once, in Awake.
 * Changing the fields afterwards does not reach the materials.
 */
#include "core/scene/MaterialFadeDistanceSetter.hpp"

#include "engine/GameObject.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/MeshRenderer.hpp"

SKY_DEFINE_COMPONENT(MaterialFadeDistanceSetter) {
    using M = MaterialFadeDistanceSetter;
    r.Field("minDistanceToSet", &M::minDistanceToSet);
    r.Field("maxDistanceToSet", &M::maxDistanceToSet);
    r.Field("meshRenderers", &M::meshRenderers);
    r.Field("skinnedMeshRenderers", &M::skinnedMeshRenderers);
}

void MaterialFadeDistanceSetter::Awake() {
    // Only an empty meshRenderers list starts the search; skinnedMeshRenderers is used as it
    // stands.
    if (meshRenderers.empty())
        for (engine::MeshRenderer* m : gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true))
            meshRenderers.emplace_back(m);
    // Both lists get the same treatment, and an unset reference or a renderer without a material
    // is skipped.
    for (auto* list : {&meshRenderers, &skinnedMeshRenderers})
        for (auto& r : *list)
            if (engine::Material* m = r ? r->material() : nullptr) {
                m->SetFloat("_MinDistance", minDistanceToSet);
                m->SetFloat("_MaxDistance", maxDistanceToSet);
            }
}
