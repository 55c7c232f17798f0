/*
 * Finds the mesh to draw and passes on its stored bounds.
 */
#include "engine/render/MeshRenderer.hpp"

#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/render/MeshFilter.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(MeshRenderer) { r.Field("primitive", &MeshRenderer::primitive); }

const Mesh* MeshRenderer::drawnMesh() const {
    // A filter decides alone: when its mesh is null, nothing is drawn and the renderer's own
    // primitive is not used.
    if (auto* filter = GetComponent<MeshFilter>()) return filter->sharedMesh();
    if (primitive == PrimitiveType::None) return nullptr;
    return Mesh::Primitive(primitive).get();
}

Bounds MeshRenderer::localBounds() const {
    const Mesh* m = drawnMesh();
    return m ? m->bounds : Bounds();
}

}  // namespace engine
