/*
 * Edits and checks triangle meshes and builds the primitive shapes. Each shape is assembled from
 * quads, lathed profiles, discs or a grid, gets its normals and bounds, and is then cached for
 * sharing. Winding is clockwise seen from outside throughout, and the normal calculation relies on
 * it. The vectors are public, so code that edits them directly has to refresh the bounds and call
 * MarkChanged itself.
 */
#include "engine/render/Mesh.hpp"

#include "engine/Log.hpp"

#include <array>
#include <cmath>

namespace engine {

// The name stays; the version goes up rather than back to zero, so an emptied mesh still counts as
// changed.
void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    tangents.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
    bounds = Bounds();
    MarkChanged();
}

bool Mesh::SetTriangles(const std::vector<int>& indices) { return SetTriangles(indices.data(), indices.size()); }

// Indices are checked against the present vertices, so fill those in first. The whole list is
// checked before anything is assigned, which is what keeps the old triangles on refusal. A count
// of 0 passes and empties the list.
bool Mesh::SetTriangles(const int* indices, size_t count) {
    if (count % 3 != 0) {
        Log::Error("mesh " + name + ": triangle indices must come in threes, got " + std::to_string(count));
        return false;
    }
    for (size_t i = 0; i < count; ++i)
        if (indices[i] < 0 || indices[i] >= vertexCount()) {
            Log::Error("mesh " + name + ": triangle index " + std::to_string(indices[i]) + " is out of range of " +
                       std::to_string(vertexCount()) + " vertices");
            return false;
        }
    triangles.assign(indices, indices + count);
    MarkChanged();
    return true;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = Bounds();
        return;
    }
    Vector3 lo = vertices[0], hi = vertices[0];
    for (const Vector3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    // The cross product's length is twice the triangle's area, so summing it unnormalized lets
    // large faces weigh more. For (0,0,0), (0,0,1), (1,0,0) it is (0,1,0), facing up. Faces that
    // share a vertex blend smoothly; a hard edge needs duplicated vertices.
    normals.assign(vertices.size(), Vector3(0));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        // The triangle list can be written without SetTriangles, so bad indices are skipped here
        // rather than read out of bounds.
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount() || b >= vertexCount() || c >= vertexCount()) continue;
        // Clockwise front faces in a left-handed frame: (b-a) x (c-a) points out.
        Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) n = SafeNormalize(n);
    MarkChanged();
}

// Stops at the first mismatch and describes it in problem, which may be null and is left untouched
// when the mesh is valid.
bool Mesh::IsValid(std::string* problem) const {
    auto fail = [&](const std::string& why) {
        if (problem) *problem = why;
        return false;
    };
    size_t n = vertices.size();
    if (!normals.empty() && normals.size() != n) return fail("normals do not match the vertices");
    if (!tangents.empty() && tangents.size() != n) return fail("tangents do not match the vertices");
    if (!uv.empty() && uv.size() != n) return fail("uvs do not match the vertices");
    if (!colors.empty() && colors.size() != n) return fail("colours do not match the vertices");
    if (triangles.size() % 3 != 0) return fail("triangle indices do not come in threes");
    for (int i : triangles)
        if (i < 0 || static_cast<size_t>(i) >= n) return fail("a triangle index is out of range");
    return true;
}

namespace {

void AddQuad(Mesh& m, Vector3 c, Vector3 u, Vector3 v) {
    // Corners c-u-v, c-u+v, c+u+v, c+u-v; clockwise seen from the front, which faces v x u.
    int base = m.vertexCount();
    // u and v are half edges, and their order picks the side: swapping them flips both the normal
    // and the winding, which is how the cube gets its opposite faces.
    Vector3 n = SafeNormalize(glm::cross(v, u));
    m.vertices.insert(m.vertices.end(), {c - u - v, c - u + v, c + u + v, c + u - v});
    m.normals.insert(m.normals.end(), {n, n, n, n});
    m.uv.insert(m.uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A surface of revolution around Y from a profile of (radius, height) pairs.
void AddLathe(Mesh& m, const std::vector<Vector2>& profile, int segments) {
    // Adds no normals; the caller must append them, as only it knows the shape. Each row has
    // segments + 1 vertices because the seam column is stored twice, with u = 0 and u = 1, so the
    // texture does not run backwards across the last strip.
    int base = m.vertexCount();
    int rows = static_cast<int>(profile.size());
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s <= segments; ++s) {
            float a = 2.f * Mathf::PI * s / segments;
            Vector3 dir(std::sin(a), 0, std::cos(a));
            m.vertices.push_back(dir * profile[r].x + Vector3(0, profile[r].y, 0));
            m.uv.push_back({static_cast<float>(s) / segments, static_cast<float>(r) / (rows - 1)});
        }
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            // i is this row and j the next one up, so the profile has to run from bottom to top
            // for the faces to point outwards.
            int i0 = base + r * (segments + 1) + s, i1 = i0 + 1, j0 = i0 + segments + 1, j1 = j0 + 1;
            m.triangles.insert(m.triangles.end(), {i0, j1, j0, i0, i1, j1});
        }
}

void AddDisc(Mesh& m, float y, float radius, int segments, bool up) {
    int centre = m.vertexCount();
    Vector3 n = up ? Vec3::up : Vec3::down;
    // The disc has its own rim vertices even where a wall already ends there, so the edge keeps
    // separate normals and stays sharp.
    m.vertices.push_back({0, y, 0});
    m.normals.push_back(n);
    m.uv.push_back({0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        float a = 2.f * Mathf::PI * s / segments;
        m.vertices.push_back({std::sin(a) * radius, y, std::cos(a) * radius});
        m.normals.push_back(n);
        m.uv.push_back({0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    for (int s = 0; s < segments; ++s) {
        int a = centre + 1 + s, b = a + 1;
        if (up)
            m.triangles.insert(m.triangles.end(), {centre, a, b});
        else
            m.triangles.insert(m.triangles.end(), {centre, b, a});
    }
}

std::shared_ptr<Mesh> Build(PrimitiveType type) {
    auto m = std::make_shared<Mesh>();
    const int seg = 24;
    switch (type) {
        case PrimitiveType::Cube:
            m->name = "Cube";
            AddQuad(*m, {0, 0, -0.5f}, {0.5f, 0, 0}, {0, 0.5f, 0});
            AddQuad(*m, {0, 0, 0.5f}, {0, 0.5f, 0}, {0.5f, 0, 0});
            AddQuad(*m, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 0.5f, 0});
            AddQuad(*m, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f});
            AddQuad(*m, {0, 0.5f, 0}, {0.5f, 0, 0}, {0, 0, 0.5f});
            AddQuad(*m, {0, -0.5f, 0}, {0, 0, 0.5f}, {0.5f, 0, 0});
            break;
        case PrimitiveType::Quad:
            m->name = "Quad";
            AddQuad(*m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0});
            break;
        case PrimitiveType::Plane: {
            m->name = "Plane";
            const int cells = 10;
            for (int z = 0; z <= cells; ++z)
                for (int x = 0; x <= cells; ++x) {
                    m->vertices.push_back({x - 5.f, 0, z - 5.f});
                    m->normals.push_back(Vec3::up);
                    m->uv.push_back({x / float(cells), z / float(cells)});
                }
            for (int z = 0; z < cells; ++z)
                for (int x = 0; x < cells; ++x) {
                    int i = z * (cells + 1) + x;
                    // Rows are cells + 1 vertices long, so i + cells + 1 is the neighbour one step
                    // along z. The 10 cells give 121 vertices and 200 triangles.
                    m->triangles.insert(m->triangles.end(), {i, i + cells + 1, i + cells + 2, i, i + cells + 2, i + 1});
                }
            break;
        }
        case PrimitiveType::Sphere:
        case PrimitiveType::Capsule: {
            bool capsule = type == PrimitiveType::Capsule;
            m->name = capsule ? "Capsule" : "Sphere";
            // Bottom cap from the pole to the equator, then the top cap; a capsule
            // moves the caps apart, which leaves a straight middle.
            std::vector<Vector2> profile;
            const int h = 8;
            float half = capsule ? 0.5f : 0.f;
            for (int i = 0; i <= h; ++i) {
                // The angle runs from the pole to the equator: radius 0 to 0.5, height -half - 0.5
                // to -half.
                float a = 0.5f * Mathf::PI * i / h;
                profile.push_back({0.5f * std::sin(a), -half - 0.5f * std::cos(a)});
            }
            // A sphere skips the first row because the bottom cap already ended on the equator. A
            // capsule needs it: rows at heights -0.5 and 0.5 span the straight wall. That makes 17
            // rows against 18.
            for (int i = capsule ? 0 : 1; i <= h; ++i) {
                float a = 0.5f * Mathf::PI * (1.f + float(i) / h);
                profile.push_back({0.5f * std::sin(a), half - 0.5f * std::cos(a)});
            }
            AddLathe(*m, profile, seg);
            // The normal points away from the nearest point of the core segment from -half to
            // half. On a capsule's wall that is purely sideways; at the top pole, y = 1 clamps to
            // 0.5 and the normal is straight up. A sphere's segment is just its centre.
            for (const Vector3& v : m->vertices)
                m->normals.push_back(SafeNormalize(v - Vector3(0, Mathf::Clamp(v.y, -half, half), 0)));
            break;
        }
        case PrimitiveType::Cylinder:
            m->name = "Cylinder";
            AddLathe(*m, {{0.5f, -1.f}, {0.5f, 1.f}}, seg);
            // Must run before the discs are added: it gives a sideways normal to every vertex
            // present, while AddDisc appends its own.
            for (size_t i = 0; i < m->vertices.size(); ++i)
                m->normals.push_back(SafeNormalize({m->vertices[i].x, 0, m->vertices[i].z}));
            AddDisc(*m, 1.f, 0.5f, seg, true);
            AddDisc(*m, -1.f, 0.5f, seg, false);
            break;
        case PrimitiveType::None:
            m->name = "Empty";
            break;
    }
    if (m->normals.size() != m->vertices.size()) m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::Primitive(PrimitiveType type) {
    // Indexed by the enum value, so a new PrimitiveType needs a larger array. A shape is built on
    // first request, and the cache keeps a reference, so raw pointers taken from it outlive the
    // caller's shared_ptr.
    static std::array<std::shared_ptr<const Mesh>, 7> cache;
    auto& slot = cache[static_cast<size_t>(type)];
    if (!slot) slot = Build(type);
    return slot;
}

}  // namespace engine
