/*
 * Answers navigation questions with Detour and keeps the list of loaded meshes behind them. Baked
 * files come in through LoadFile and take effect through AddNavMeshData; geometry queries use the
 * last entry of that list and give a failed or empty result when there is none. SamplePosition,
 * CalculatePath and RandomPointAround turn the area mask into a Detour filter and snap to the mesh
 * with Nearest. One static State holds the list, the file cache and the path buffers, and a
 * runtime reset empties just the list.
 */
#include "engine/navigation/NavMesh.hpp"

#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"
#include "engine/navigation/NavMeshData.hpp"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <span>

namespace engine {

float NavMeshPath::Length() const {
    float len = 0;
    for (size_t i = 1; i < corners.size(); ++i) len += glm::distance(corners[i - 1], corners[i]);
    return len;
}

namespace NavMesh {

namespace {
constexpr int kMaxPathPolys = 4096;
const std::array<std::string, 3> kBuiltInAreas{"Walkable", "Not Walkable", "Jump"};

// The two buffers are sized once and reused by each CalculatePath, so two paths must not be
// computed at the same time. straight holds three floats per corner.
struct State {
    std::vector<std::pair<int, std::shared_ptr<const NavMeshData>>> loaded;
    int nextHandle = 1;
    std::map<std::string, std::shared_ptr<const NavMeshData>> files;
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(kMaxPathPolys);
    std::vector<float> straight = std::vector<float>(kMaxPathPolys * 3);
};
State& S() {
    static State s;
    return s;
}

const NavMeshData* Active() { return S().loaded.empty() ? nullptr : S().loaded.back().second.get(); }

// The mask is matched against polygon flags, so a polygon is expected to carry the bit 1 << area.
// Detour flags are 16 bits wide: AllAreas becomes 0xFFFF and bits above 15 are dropped.
dtQueryFilter Filter(uint32_t areaMask) {
    dtQueryFilter f;
    f.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xFFFFu));
    f.setExcludeFlags(0);
    return f;
}

float Rand01() {
    // [0, 1): Detour may index with the value.
    float v = Random::Value();
    // 0.99999994 is the largest float below 1.
    return v >= 1.f ? 0.99999994f : v;
}

// The polygon nearest `p` within a box of `reach` around it, and the point on it.
bool Nearest(const NavMeshData& d, const Vector3& p, float reach, const dtQueryFilter& f, dtPolyRef& ref, Vector3& at) {
    float ext[3] = {reach, reach, reach};
    float pos[3] = {p.x, p.y, p.z}, out[3];
    ref = 0;
    // Detour can report success with a zero ref when the box holds no matching polygon, so both
    // are checked.
    if (dtStatusFailed(d.query()->findNearestPoly(pos, ext, &f, &ref, out)) || !ref) return false;
    at = {out[0], out[1], out[2]};
    return true;
}

void Fill(const NavMeshData& d, dtPolyRef ref, const Vector3& at, const Vector3& from, NavMeshHit& hit) {
    unsigned char area = 0;
    d.mesh()->getPolyArea(ref, &area);
    hit.position = at;
    hit.distance = glm::distance(at, from);
    hit.mask = 1u << area;
    hit.hit = true;
}
}  // namespace

int GetAreaFromName(const std::string& name) {
    if (const NavMeshData* d = Active()) {
        const auto& names = d->areaNames();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int>(i);
        // A loaded mesh's own table decides alone; the built-in names are not a fallback for it.
        return -1;
    }
    for (size_t i = 0; i < kBuiltInAreas.size(); ++i)
        if (kBuiltInAreas[i] == name) return static_cast<int>(i);
    return -1;
}

uint32_t GetAreaMask(std::initializer_list<std::string> names) {
    uint32_t m = 0;
    for (auto& n : names)
        if (int a = GetAreaFromName(n); a >= 0) m |= 1u << a;
    return m;
}

bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, uint32_t areaMask) {
    hit = {};
    const NavMeshData* d = Active();
    if (!d || !(maxDistance > 0)) return false;
    dtQueryFilter f = Filter(areaMask);
    dtPolyRef ref;
    Vector3 at;
    if (!Nearest(*d, source, maxDistance, f, ref, at)) return false;
    // Nearest searches a box, whose corners lie beyond maxDistance: with 1, a point 0.9 away on
    // two axes is inside the box but 1.27 off, and is refused.
    if (glm::distance(at, source) > maxDistance) return false;
    Fill(*d, ref, at, source, hit);
    return true;
}

// The path is cleared first, so each early failure leaves no corners and PathInvalid. A partial
// path also returns false but keeps its corners, so callers that accept one must read path.status.
bool CalculatePath(const Vector3& source, const Vector3& target, uint32_t areaMask, NavMeshPath& path) {
    path.ClearCorners();
    const NavMeshData* d = Active();
    if (!d) return false;
    dtQueryFilter f = Filter(areaMask);
    // Start and end snap to the mesh within an agent's reach, as walkers stand on it.
    float reach = std::max(2.f, d->agentHeight());
    dtPolyRef startRef, endRef;
    Vector3 start, end;
    if (!Nearest(*d, source, reach, f, startRef, start) || !Nearest(*d, target, reach, f, endRef, end)) return false;
    auto& S_ = S();
    int count = 0;
    float s[3] = {start.x, start.y, start.z}, e[3] = {end.x, end.y, end.z};
    dtStatus st = d->query()->findPath(startRef, endRef, s, e, &f, S_.polys.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(st) || count == 0) return false;
    // When the goal cannot be reached, Detour still succeeds with a route to the polygon nearest
    // to it, so the last polygon tells whether the path arrived.
    bool partial = S_.polys[count - 1] != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT);
    if (partial) {
        // Walk to the nearest point of the last polygon reached.
        float closest[3];
        if (dtStatusSucceed(d->query()->closestPointOnPoly(S_.polys[count - 1], e, closest, nullptr)))
            e[0] = closest[0], e[1] = closest[1], e[2] = closest[2];
    }
    int corners = 0;
    if (dtStatusFailed(d->query()->findStraightPath(s, e, S_.polys.data(), count, S_.straight.data(), nullptr, nullptr,
                                                    &corners, kMaxPathPolys)))
        return false;
    path.corners.reserve(static_cast<size_t>(corners));
    for (int i = 0; i < corners; ++i)
        path.corners.emplace_back(S_.straight[i * 3], S_.straight[i * 3 + 1], S_.straight[i * 3 + 2]);
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return !partial;
}

bool RandomPoint(NavMeshHit& hit, uint32_t areaMask) {
    hit = {};
    const NavMeshData* d = Active();
    if (!d) return false;
    // Detour draws a tile first and fails when it holds none of the areas: draw over every
    // polygon of the mask by its area instead.
    const dtNavMesh* mesh = d->mesh();
    float total = 0;
    const dtMeshTile* chosenTile = nullptr;
    int chosenPoly = -1;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND || !(poly.flags & areaMask)) continue;
            float area = 0;
            // dtTriArea2D gives twice the area on the xz plane; the factor cancels, as only ratios
            // between polygons count.
            for (int v = 2; v < poly.vertCount; ++v)
                area += dtTriArea2D(&tile->verts[poly.verts[0] * 3], &tile->verts[poly.verts[v - 1] * 3],
                                    &tile->verts[poly.verts[v] * 3]);
            if (!(area > 0)) continue;
            // With areas 2 then 6, the first is taken because its draw is at most 2 of 2; the
            // second replaces it with chance 6/8, which leaves the first 2/8, its share of the
            // whole.
            total += area;
            // Reservoir choice: each polygon kept with probability area / total so far.
            if (Rand01() * total <= area) chosenTile = tile, chosenPoly = p;
        }
    }
    if (!chosenTile) return false;
    const dtPoly& poly = chosenTile->polys[chosenPoly];
    float pts[3 * DT_VERTS_PER_POLYGON], areas[DT_VERTS_PER_POLYGON], pt[3];
    for (int v = 0; v < poly.vertCount; ++v) dtVcopy(&pts[v * 3], &chosenTile->verts[poly.verts[v] * 3]);
    float s = Rand01(), t = Rand01();
    dtRandomPointInConvexPoly(pts, poly.vertCount, areas, s, t, pt);
    // A polygon's ref is its tile's base ref with the polygon index in the low bits.
    dtPolyRef ref = mesh->getPolyRefBase(chosenTile) | static_cast<dtPolyRef>(chosenPoly);
    float h = pt[1];
    // The drawn point lies on the coarse polygon; getPolyHeight gives the height of the detail
    // surface, and the polygon's own height stays if that fails.
    if (dtStatusSucceed(d->query()->getPolyHeight(ref, pt, &h))) pt[1] = h;
    Vector3 at(pt[0], pt[1], pt[2]);
    Fill(*d, ref, at, at, hit);
    return true;
}

bool RandomPointAround(const Vector3& center, float radius, NavMeshHit& hit, uint32_t areaMask) {
    hit = {};
    const NavMeshData* d = Active();
    if (!d || !(radius > 0)) return false;
    dtQueryFilter f = Filter(areaMask);
    dtPolyRef startRef, ref = 0;
    Vector3 start;
    if (!Nearest(*d, center, std::max(2.f, d->agentHeight()), f, startRef, start)) return false;
    float c[3] = {start.x, start.y, start.z}, pt[3];
    if (dtStatusFailed(d->query()->findRandomPointAroundCircle(startRef, c, radius, &f, Rand01, &ref, pt)) || !ref)
        return false;
    Vector3 at(pt[0], pt[1], pt[2]);
    // The distance is from the caller's centre, not from the snapped start.
    Fill(*d, ref, at, center, hit);
    return true;
}

NavMeshTriangulation CalculateTriangulation() {
    NavMeshTriangulation t;
    const NavMeshData* d = Active();
    if (!d) return t;
    const dtNavMesh* mesh = d->mesh();
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            // Convex polygons as fans over their vertices.
            int base = static_cast<int>(t.vertices.size());
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* q = &tile->verts[poly.verts[v] * 3];
                t.vertices.emplace_back(q[0], q[1], q[2]);
            }
            // A quad whose base is 10 gives (10, 11, 12) and (10, 12, 13). Vertices are not shared
            // between polygons, and areas gets one entry per three indices.
            for (int v = 2; v < poly.vertCount; ++v) {
                t.indices.insert(t.indices.end(), {base, base + v - 1, base + v});
                t.areas.push_back(poly.getArea());
            }
        }
    }
    return t;
}

Bounds TriangulationBounds() {
    const NavMeshData* d = Active();
    return d ? d->bounds() : Bounds{};
}

// Handles start at 1, so 0 tells that null data added nothing. Adding the same data twice gives
// two entries, each with its own handle.
int AddNavMeshData(std::shared_ptr<const NavMeshData> data) {
    if (!data) return 0;
    int h = S().nextHandle++;
    S().loaded.emplace_back(h, std::move(data));
    return h;
}

// Unknown handles, 0 included, are ignored. Removing the newest entry puts the one before it back
// in use: with 1 and 2 loaded, removing 2 makes 1 active.
void RemoveNavMeshData(int handle) {
    auto& l = S().loaded;
    for (auto it = l.begin(); it != l.end(); ++it)
        if (it->first == handle) {
            l.erase(it);
            return;
        }
}

bool HasData() { return Active() != nullptr; }

std::shared_ptr<const NavMeshData> ActiveData() { return S().loaded.empty() ? nullptr : S().loaded.back().second; }

std::shared_ptr<const NavMeshData> LoadFile(const std::string& path, std::string* error) {
    auto& files = S().files;
    // Only successful reads are cached, so a path that failed is tried again on the next call.
    if (auto it = files.find(path); it != files.end()) return it->second;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    // Read in one go: a city's mesh is megabytes, which a character at a time took millions
    // of instructions to copy.
    // The buffer is not zeroed first: the read writes over it.
    std::unique_ptr<uint8_t[]> bytes;
    size_t got = 0;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // An empty file, or a failed tellg giving -1, skips the read and hands NavMeshData::Read an
    // empty span.
    if (size > 0) {
        bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.get()), size);
        got = static_cast<size_t>(in.gcount());
    }
    std::string why;
    auto data = NavMeshData::Read(std::span<const uint8_t>(bytes.get(), got), &why);
    if (!data) {
        if (error) *error = path + ": " + why;
        return nullptr;
    }
    files[path] = data;
    return data;
}

// Meshes already added stay alive through the shared pointers in the loaded list.
void ForgetFiles() { S().files.clear(); }

namespace {
// A runtime reset ends every level, so no mesh stays in play (files stay read).
class ResetSystem : public System {
public:
    // nextHandle keeps counting, so a handle from before the reset cannot remove a mesh added
    // after it.
    void OnReset() override { S().loaded.clear(); }
};
struct RegisterResetSystem {
    RegisterResetSystem() {
        // Static because the runtime is given its address, which must stay valid after this
        // constructor returns.
        static ResetSystem system;
        Runtime::Get().AddSystem(&system);
    }
};
const RegisterResetSystem registerResetSystem;
}  // namespace

}  // namespace NavMesh
}  // namespace engine
