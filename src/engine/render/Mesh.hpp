#pragma once
// Triangle meshes: the built-in primitives and meshes built by game code at run time
// (skid-mark strips and the like). Plain data; a front end uploads it.
#include "engine/Bounds.hpp"
#include "engine/Math.hpp"

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class PrimitiveType { None, Cube, Sphere, Capsule, Cylinder, Plane, Quad };

class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<int> triangles;  // three vertex indices per triangle
    Bounds bounds;               // local space; RecalculateBounds after changing vertices

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    void Clear();
    // Replace the triangles; indices must name vertices and come in threes,
    // otherwise the call is refused with an error and the old triangles stay.
    bool SetTriangles(const std::vector<int>& indices);
    bool SetTriangles(const int* indices, size_t count);
    void RecalculateBounds();
    // Area-weighted vertex normals from the triangles.
    void RecalculateNormals();
    // Whether every per-vertex list is empty or as long as the vertices and every index is in range.
    bool IsValid(std::string* problem = nullptr) const;
    // Version grows on every Mark, so a front end can tell when to upload again.
    void MarkChanged() { ++version_; }
    uint64_t version() const { return version_; }

    // The shared built-in meshes (unit sizes as designers expect: cube 1 m, sphere and
    // capsule 0.5 m radius, capsule and cylinder 2 m tall, plane 10 x 10 m, quad 1 x 1 m).
    static std::shared_ptr<const Mesh> Primitive(PrimitiveType type);

private:
    uint64_t version_ = 0;
};

}  // namespace engine
