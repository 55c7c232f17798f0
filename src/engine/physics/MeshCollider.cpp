/*
 * Describes the mesh by pointing at this component's own lists, once their indices have been
 * checked. The result of the check is kept under a version key, so repeated calls to Shape() do
 * not scan an unchanged mesh again. A mesh that fails keeps its kind but has null lists, and
 * Collider::bounds() gives it a box of zero size.
 */
#include "engine/physics/MeshCollider.hpp"

#include "engine/Log.hpp"
#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(MeshCollider) {
    r.Field("vertices", &MeshCollider::vertices);
    r.Field("triangles", &MeshCollider::triangles);
    r.Field("convex", &MeshCollider::convex);
}

void MeshCollider::SetMesh(std::vector<Vector3> newVertices, std::vector<int> newTriangles) {
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    // Changes the key even when the new lists are as long as the old.
    ++version_;
}

ColliderShape MeshCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.center = center;
    s.convex = convex;
    // Sizes join the version, so edits to the public lists are seen too.
    s.meshVersion = version_ * 1000003u + vertices.size() * 31u + triangles.size();
    if (checkedKey_ != s.meshVersion) {
        checkedKey_ = s.meshVersion;
        // Six indices pass as two triangles; seven fail, and so does an empty list.
        checkedValid_ = triangles.size() >= 3 && triangles.size() % 3 == 0;
        for (int i : triangles)
            if (i < 0 || static_cast<size_t>(i) >= vertices.size()) checkedValid_ = false;
    }
    if (!checkedValid_) {
        // A mesh with both lists empty is just not set yet, so it brings no warning.
        if (!triangles.empty() || !vertices.empty())
            Log::WarningOnce("meshcollider:" + std::to_string(GetInstanceID()),
                             "MeshCollider on " + name() + ": triangles must be index triples into the vertices");
        return s;  // no geometry: the collider takes no part until fixed
    }
    // These point into the component, so they must not outlive it.
    s.vertices = &vertices;
    s.triangles = &triangles;
    return s;
}

}  // namespace engine
