#pragma once
// Walkers' navigation mesh (over Recast/Detour): nearest points, random points, paths and area
// masks. The mesh is baked offline (NavMeshBuilder) and comes with a level (NavMeshSurface);
// queries use the data added last that is still loaded.
#include "engine/Bounds.hpp"
#include "engine/Math.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class NavMeshData;

struct NavMeshHit {
    Vector3 position{0, 0, 0};
    float distance = 0;
    // The area bit of the polygon found (1 << area).
    uint32_t mask = 0;
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

class NavMeshPath {
public:
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
    float Length() const;
};

struct NavMeshTriangulation {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    std::vector<int> areas;  // one per triangle
};

namespace NavMesh {

inline constexpr uint32_t AllAreas = 0xFFFFFFFFu;

// Area index by name in the loaded mesh (built-ins "Walkable" 0, "Not Walkable" 1, "Jump" 2
// when none is loaded); -1 when unknown.
int GetAreaFromName(const std::string& name);
// Mask of the named areas; unknown names add nothing.
uint32_t GetAreaMask(std::initializer_list<std::string> names);

// The point of the mesh nearest to `source` within `maxDistance`, on areas in the mask.
bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, uint32_t areaMask);
// A path of corners from the mesh point nearest `source` to the one nearest `target`
// (partial when the target cannot be reached). False and PathInvalid without a start or end.
bool CalculatePath(const Vector3& source, const Vector3& target, uint32_t areaMask, NavMeshPath& path);
// A point drawn over the mesh by area (engine::Random, so runs repeat), or within `radius` of
// the mesh point nearest `center` and connected to it.
bool RandomPoint(NavMeshHit& hit, uint32_t areaMask);
bool RandomPointAround(const Vector3& center, float radius, NavMeshHit& hit, uint32_t areaMask);

NavMeshTriangulation CalculateTriangulation();
// Bounds of the triangulation (empty when no mesh is loaded).
Bounds TriangulationBounds();

// Loaded meshes: queries use the newest one still added.
int AddNavMeshData(std::shared_ptr<const NavMeshData> data);
void RemoveNavMeshData(int handle);
bool HasData();
std::shared_ptr<const NavMeshData> ActiveData();
// Reads a baked file (cached by path for the process); null with `error` set when it is bad.
std::shared_ptr<const NavMeshData> LoadFile(const std::string& path, std::string* error = nullptr);
// The next LoadFile reads from disk again (benchmarks, tools that rewrite a file).
void ForgetFiles();

}  // namespace NavMesh
}  // namespace engine
