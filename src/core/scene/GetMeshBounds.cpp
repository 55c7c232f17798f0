/*
 * Copies a mesh renderer's bounds size and that size's length into two fields when GetBoundsValues
 * is called, first looking for a renderer on its own object if none is set.
 */
#include "core/scene/GetMeshBounds.hpp"

#include "engine/render/MeshRenderer.hpp"

SKY_DEFINE_COMPONENT(GetMeshBounds) {
    r.Field("meshRenderer", &GetMeshBounds::meshRenderer);
    r.Method("GetBoundsValues", &GetMeshBounds::GetBoundsValues);
}

void GetMeshBounds::GetBoundsValues() {
    if (!meshRenderer) meshRenderer = GetComponent<engine::MeshRenderer>();
    if (!meshRenderer) return;
    boundsVector = meshRenderer->bounds().size();
    boundsValue = engine::Magnitude(boundsVector);
}
