#pragma once
// A baked navigation mesh: Detour tiles plus the names of its areas. Written and read as one
// binary file ("SKNM" version 1); a file that does not read back whole is refused.
#include "engine/Bounds.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;

namespace engine {

struct NavMeshBuildSettings;

class NavMeshData {
public:
    struct Tile {
        int x = 0, y = 0;
        std::vector<uint8_t> data;
    };

    NavMeshData();
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Made from built tiles (the builder) or read from bytes; null and `error` on failure.
    static std::shared_ptr<NavMeshData> FromTiles(const Vector3& origin, float tileWorldSize, std::vector<Tile> tiles,
                                                  std::vector<std::string> areaNames, float agentRadius,
                                                  float agentHeight, float agentClimb, std::string* error);
    static std::shared_ptr<NavMeshData> Read(std::span<const uint8_t> bytes, std::string* error);
    std::vector<uint8_t> Write() const;

    const std::vector<std::string>& areaNames() const { return areaNames_; }
    size_t tileCount() const { return tiles_.size(); }
    int polygonCount() const;
    Bounds bounds() const { return bounds_; }
    float agentRadius() const { return agentRadius_; }
    float agentHeight() const { return agentHeight_; }

    const dtNavMesh* mesh() const { return mesh_; }
    dtNavMeshQuery* query() const { return query_; }

private:
    bool Init(std::string* error);

    Vector3 origin_{0, 0, 0};
    float tileWorldSize_ = 0;
    float agentRadius_ = 0, agentHeight_ = 0, agentClimb_ = 0;
    std::vector<Tile> tiles_;
    std::vector<std::string> areaNames_;
    Bounds bounds_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
};

}  // namespace engine
