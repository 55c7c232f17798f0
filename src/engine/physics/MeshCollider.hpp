#pragma once
// A triangle mesh collider. Static meshes collide as triangles; on a moving body
// (or with `convex`) the mesh's convex hull is used.
#include "engine/physics/Collider.hpp"

#include <vector>

namespace engine {

class MeshCollider : public Collider {
    SKY_COMPONENT(MeshCollider, Collider)
public:
    std::vector<Vector3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle
    bool convex = false;

    // Replaces the mesh; bad indices are reported and the mesh is left empty.
    void SetMesh(std::vector<Vector3> newVertices, std::vector<int> newTriangles);
    ColliderShape Shape() const override;

private:
    uint64_t version_ = 1;
    mutable uint64_t checkedKey_ = 0;
    mutable bool checkedValid_ = false;
};

}  // namespace engine
