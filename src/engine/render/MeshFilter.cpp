/*
 * Chooses between a cached primitive mesh and a mesh owned by the filter; the owned one wins while
 * it exists.
 */
#include "engine/render/MeshFilter.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(MeshFilter) {
    RegisterEnum<PrimitiveType>({{"None", PrimitiveType::None},
                                 {"Cube", PrimitiveType::Cube},
                                 {"Sphere", PrimitiveType::Sphere},
                                 {"Capsule", PrimitiveType::Capsule},
                                 {"Cylinder", PrimitiveType::Cylinder},
                                 {"Plane", PrimitiveType::Plane},
                                 {"Quad", PrimitiveType::Quad}});
    r.Field("primitive", &MeshFilter::primitive);
}

Mesh* MeshFilter::mesh() {
    if (!own_) {
        auto shared = Mesh::Primitive(primitive);
        // Copies so that edits do not reach other users of the primitive. For None this is an
        // empty mesh, so sharedMesh is no longer null afterwards.
        own_ = std::make_shared<Mesh>(*shared);
    }
    return own_.get();
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> m) { own_ = std::move(m); }

const Mesh* MeshFilter::sharedMesh() const {
    if (own_) return own_.get();
    if (primitive == PrimitiveType::None) return nullptr;
    return Mesh::Primitive(primitive).get();
}

void MeshFilter::SetPrimitive(PrimitiveType type) {
    primitive = type;
    // Without this the old own mesh would keep hiding the new primitive.
    own_.reset();
}

}  // namespace engine
