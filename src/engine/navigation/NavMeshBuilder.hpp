#pragma once
// Bakes a navigation mesh with Recast from a level's static colliders, tile by tile.
// Offline work (the city generator); the game only loads the result.
#include "engine/Math.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class NavMeshData;

struct NavMeshBuildSettings {
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentClimb = 0.45f;  // steps and kerbs
    float agentSlope = 45.f;   // degrees
    float cellSize = 0.5f;
    float cellHeight = 0.2f;
    int tileSize = 128;  // cells per tile side
    // Area names by index; sources name theirs (NavMeshModifier). At most 16.
    std::vector<std::string> areaNames{"Walkable", "Not Walkable", "Jump"};
    int threads = 0;  // 0: one per core; the result does not depend on it
};

// Triangles in world space with one area for all of them. A box is also filled as a solid
// (Recast sees only surfaces, and would find floor inside a building).
struct NavMeshBuildSource {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    int area = 0;
    bool solidBox = false;
    Matrix4 boxToWorld{1.f};  // the box's object matrix; the box is boxCenter +- boxHalfExtents in it
    Vector3 boxCenter{0, 0, 0};
    Vector3 boxHalfExtents{0, 0, 0};
};

namespace NavMeshBuilder {

// The static, solid colliders below `root` on the layers of the mask: boxes and meshes, with the
// area of the nearest NavMeshModifier above them ("Walkable" without one); a modifier's
// ignoreFromBuild leaves its colliders out. Unknown area names are reported and walk as "Walkable".
std::vector<NavMeshBuildSource> CollectSources(GameObject* root, uint32_t layerMask,
                                               const NavMeshBuildSettings& settings);
// Null and `error` when nothing can be built.
std::shared_ptr<NavMeshData> Build(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& settings,
                                   std::string* error = nullptr);

}  // namespace NavMeshBuilder
}  // namespace engine
