/*
 * Turns scene colliders into world-space triangle soups and bakes those, tile by tile, into Detour
 * navigation data. CollectSources makes the sources; Build merges them into one Prepared, lays a
 * grid of square tiles over its x and z extent and runs BuildTile once per tile on several
 * threads. The workers share Prepared and the base rcConfig read-only and write to separate result
 * slots, so they need no lock. Boxes travel twice, as face triangles and as solids that fill their
 * columns. After the threads have joined, the tiles go in index order to NavMeshData::FromTiles.
 */
#include "engine/navigation/NavMeshBuilder.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Transform.hpp"
#include "engine/navigation/NavMeshData.hpp"
#include "engine/navigation/NavMeshModifier.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/MeshCollider.hpp"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace engine {
namespace NavMeshBuilder {

namespace {

void AddBox(const BoxCollider& box, NavMeshBuildSource& out) {
    Matrix4 m = box.transform()->localToWorldMatrix();
    Vector3 h = box.size * 0.5f;
    out.solidBox = true;
    out.boxToWorld = m;
    out.boxCenter = box.center;
    // A negative size gives negative halves; the slab test in SolidBox::Span needs them
    // non-negative. The corners below can keep the signed values, since a flipped sign merely
    // renumbers them.
    out.boxHalfExtents = glm::abs(h);
    Vector3 centre = Vector3(m * Vector4(box.center, 1.f));
    int base = static_cast<int>(out.vertices.size());
    // The bits of i pick the side on x, y and z: corner 5 (binary 101) is +x, -y, +z. The faces
    // table relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        Vector3 local = box.center + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        out.vertices.push_back(Vector3(m * Vector4(local, 1.f)));
    }
    // Faces by their corners; each triangle wound so that its normal points out of the box.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}};
    // The side is tested in world space against the box's centre, so a mirroring transform cannot
    // turn faces inward. Build reads an upward normal as floor, so a wrongly wound top would not
    // be walkable.
    auto emit = [&](int a, int b, int c) {
        const Vector3 &va = out.vertices[base + a], &vb = out.vertices[base + b], &vc = out.vertices[base + c];
        Vector3 n = glm::cross(vb - va, vc - va);
        Vector3 outward = (va + vb + vc) / 3.f - centre;
        if (glm::dot(n, outward) < 0) std::swap(b, c);
        out.triangles.insert(out.triangles.end(), {base + a, base + b, base + c});
    };
    // Each face lists its corners in ring order, so the diagonal from the first to the third
    // splits it into two triangles, 12 for a box.
    for (auto& f : faces) {
        emit(f[0], f[1], f[2]);
        emit(f[0], f[2], f[3]);
    }
}

void AddMesh(const MeshCollider& mesh, NavMeshBuildSource& out) {
    Matrix4 m = mesh.transform()->localToWorldMatrix();
    int base = static_cast<int>(out.vertices.size());
    for (auto& v : mesh.vertices) out.vertices.push_back(Vector3(m * Vector4(v, 1.f)));
    int n = static_cast<int>(mesh.vertices.size());
    // One or two indices left over at the end form no triangle and are dropped.
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        int a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
        // Tested before base is added: afterwards a bad index could land on a vertex of something
        // else or past the end.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        out.triangles.insert(out.triangles.end(), {base + a, base + b, base + c});
    }
}

// A box to fill as a solid: the vertical line through a cell centre meets it where the line,
// taken into the box's space, lies inside all three slabs.
struct SolidBox {
    Matrix4 toLocal;
    Vector3 center, half;
    // World bounds of the corners, a cheap test before any column is computed.
    float minX, maxX, minZ, maxZ;
    unsigned char area;  // of its top: walkable when its flattest face is
    // The world heights of the box along the vertical line at (x, z); false when it misses.
    bool Span(float x, float z, float& y0, float& y1) const {
        // The line starts at world height 0, and d is what one world unit upwards becomes in box
        // space. As d is not normalised, the line's parameter is itself the world height. A box at
        // the origin with half height 1, scaled by 2 in y, has d.y = 0.5 and so spans -2 to 2.
        Vector3 o = Vector3(toLocal * Vector4(x, 0, z, 1)) - center;
        Vector3 d = Vector3(toLocal * Vector4(0, 1, 0, 0));
        float lo = -1e30f, hi = 1e30f;
        for (int i = 0; i < 3; ++i) {
            // The line runs parallel to this pair of faces: it is between them over its whole
            // length or misses the box, and dividing by d[i] would be meaningless.
            if (std::fabs(d[i]) < 1e-9f) {
                if (std::fabs(o[i]) > half[i]) return false;
                continue;
            }
            float a = (-half[i] - o[i]) / d[i], b = (half[i] - o[i]) / d[i];
            // Which face is met first depends on the sign of d[i].
            if (a > b) std::swap(a, b);
            lo = std::max(lo, a);
            hi = std::min(hi, b);
        }
        if (lo > hi) return false;
        y0 = lo;
        y1 = hi;
        return true;
    }
};

// Filled by Build before the threads start and not changed afterwards. The arrays run in parallel:
// triangle i has three entries in tris from 3i, one in areas, and x at 2i and z at 2i + 1 in
// triMin and triMax.
struct Prepared {
    std::vector<SolidBox> boxes;
    std::vector<float> verts;        // all sources, flat
    std::vector<int> tris;           // into verts
    std::vector<unsigned char> areas;  // Recast area per triangle: area + 1, or 0 (not walkable)
    std::vector<float> triMin, triMax;  // x, z bounds per triangle
    float bmin[3], bmax[3];
};

// Both members empty means a tile with nothing to walk on, which is no error.
struct TileResult {
    std::vector<uint8_t> data;
    std::string error;
};

// All Recast objects are local to the call, so tiles can be built at the same time. ty counts
// tiles along world z.
TileResult BuildTile(const Prepared& p, const NavMeshBuildSettings& s, const rcConfig& base, int tx, int ty) {
    TileResult r;
    rcConfig cfg = base;
    float tw = s.tileSize * s.cellSize;
    cfg.bmin[0] = p.bmin[0] + tx * tw;
    cfg.bmin[1] = p.bmin[1];
    cfg.bmin[2] = p.bmin[2] + ty * tw;
    cfg.bmax[0] = cfg.bmin[0] + tw;
    cfg.bmax[1] = p.bmax[1];
    cfg.bmax[2] = cfg.bmin[2] + tw;
    // The tile is built with a margin of its neighbours' geometry, so that erosion and regions
    // near its edge come out as they would in one large build. Without it the edge would look like
    // the end of the world and gaps would open between tiles.
    float border = cfg.borderSize * cfg.cs;
    cfg.bmin[0] -= border;
    cfg.bmin[2] -= border;
    cfg.bmax[0] += border;
    cfg.bmax[2] += border;

    std::vector<int> tris;
    std::vector<unsigned char> areas;
    size_t nt = p.tris.size() / 3;
    // Triangles are picked by their x and z bounds, so one that crosses a tile edge goes to both
    // sides. Indices still point into the shared vertex array.
    for (size_t i = 0; i < nt; ++i) {
        if (p.triMax[i * 2] < cfg.bmin[0] || p.triMin[i * 2] > cfg.bmax[0] || p.triMax[i * 2 + 1] < cfg.bmin[2] ||
            p.triMin[i * 2 + 1] > cfg.bmax[2])
            continue;
        tris.insert(tris.end(), {p.tris[i * 3], p.tris[i * 3 + 1], p.tris[i * 3 + 2]});
        areas.push_back(p.areas[i]);
    }
    // Box solids need no test here: any column a box covers also lies within its face triangles,
    // which are in the same list.
    if (tris.empty()) return r;

    rcContext ctx(false);
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    // Recast's free functions accept null, so this also serves when an allocation failed.
    auto cleanup = [&]() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    };
    // Usable at any step up to the creation of the Detour data, as r.data is not filled before
    // that.
    auto fail = [&](const char* step) {
        r.error = std::string(step) + " failed in tile " + std::to_string(tx) + ", " + std::to_string(ty);
        cleanup();
        return r;
    };
    if (!hf || !chf || !cset || !pmesh || !dmesh) return fail("allocation");
    if (!rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("heightfield");
    // Steep triangles go in as well, with area 0: they are no floor, but they still block the
    // space they take.
    if (!rcRasterizeTriangles(&ctx, p.verts.data(), static_cast<int>(p.verts.size() / 3), tris.data(), areas.data(),
                              static_cast<int>(areas.size()), *hf, cfg.walkableClimb))
        return fail("rasterising");
    // Joins the top and bottom surfaces of a box into one solid column. This has to come before
    // the filters and the compacting, which read the finished spans.
    for (const SolidBox& b : p.boxes) {
        if (b.maxX < cfg.bmin[0] || b.minX > cfg.bmax[0] || b.maxZ < cfg.bmin[2] || b.minZ > cfg.bmax[2]) continue;
        // Cell range under the box, cut to this tile's grid including its margin.
        int x0 = std::max(0, static_cast<int>(std::floor((b.minX - cfg.bmin[0]) / cfg.cs)));
        int x1 = std::min(cfg.width - 1, static_cast<int>(std::floor((b.maxX - cfg.bmin[0]) / cfg.cs)));
        int z0 = std::max(0, static_cast<int>(std::floor((b.minZ - cfg.bmin[2]) / cfg.cs)));
        int z1 = std::min(cfg.height - 1, static_cast<int>(std::floor((b.maxZ - cfg.bmin[2]) / cfg.cs)));
        int top = static_cast<int>(std::ceil((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                float y0, y1;
                // A cell is filled when the vertical line through its centre meets the box.
                if (!b.Span(cfg.bmin[0] + (x + 0.5f) * cfg.cs, cfg.bmin[2] + (z + 0.5f) * cfg.cs, y0, y1)) continue;
                // Rounded outwards so the span covers the whole solid. With the floor at 0 and
                // cells 0.2 high, heights 0.5 to 1.1 become floor(2.5) = 2 to ceil(5.5) = 6.
                int s0 = std::clamp(static_cast<int>(std::floor((y0 - cfg.bmin[1]) / cfg.ch)), 0, top);
                int s1 = std::clamp(static_cast<int>(std::ceil((y1 - cfg.bmin[1]) / cfg.ch)), 0, top);
                // Nothing is left when the box lies outside the height range or has no thickness
                // on a cell boundary.
                if (s1 <= s0) continue;
                if (!rcAddSpan(&ctx, *hf, x, z, static_cast<unsigned short>(s0), static_cast<unsigned short>(s1), b.area,
                               cfg.walkableClimb))
                    return fail("filling a box");
            }
    }
    // This filter makes low obstacles walkable again, such as a kerb within climbing height; it
    // runs first so that it cannot undo what the ledge and head-room filters take away.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return fail("compacting");
    // Pulls the walkable area back from walls and edges by the agent's radius, so a path for the
    // agent's centre keeps its body clear.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("eroding");
    // rcBuildRegions grows its regions from these distances, so they must exist first.
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return fail("contours");
    // Everything was filtered or eroded away; the tile stays empty without failing the build.
    if (cset->nconts == 0) {
        cleanup();
        return r;
    }
    if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
    if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("detail mesh");
    if (pmesh->npolys == 0) {
        cleanup();
        return r;
    }
    // Polygons store vertex indices in 16 bits, with 0xffff kept for an unused slot.
    if (pmesh->nverts >= 0xffff) return fail("too many vertices");
    std::vector<unsigned short> flags(static_cast<size_t>(pmesh->npolys));
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Recast areas are the area index + 1; Detour keeps the index and one flag bit per area.
        int area = pmesh->areas[i] > 0 ? pmesh->areas[i] - 1 : 0;
        pmesh->areas[i] = static_cast<unsigned char>(area);
        // With the default names, "Jump" is index 2: Recast carries 3, Detour gets area 2 and flag
        // 4. Build's limit of 16 areas keeps the bit inside an unsigned short.
        flags[static_cast<size_t>(i)] = static_cast<unsigned short>(1u << area);
    }
    // Zeroed, so the tile has no off-mesh connections.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = flags.data();
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour wants these in world units, while the same values in cfg are in cells.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // The polygon mesh's bounds are used because Recast has already taken the margin off them;
    // those in cfg still include it.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* navData = nullptr;
    int navSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navSize)) return fail("Detour tile");
    // Detour allocated the buffer, so it is copied and then released with dtFree.
    r.data.assign(navData, navData + navSize);
    dtFree(navData);
    cleanup();
    return r;
}

}  // namespace

std::vector<NavMeshBuildSource> CollectSources(GameObject* root, uint32_t layerMask,
                                               const NavMeshBuildSettings& settings) {
    std::vector<NavMeshBuildSource> out;
    if (!root) return out;
    for (Collider* c : root->GetComponentsInChildren<Collider>()) {
        // Triggers do not block, and a collider on a rigidbody may move away from where it was
        // baked.
        if (!c->enabled() || c->isTrigger || c->attachedRigidbody()) continue;
        if (!((layerMask >> c->gameObject()->layer) & 1u)) continue;
        const auto* box = dynamic_cast<const BoxCollider*>(c);
        const auto* mesh = dynamic_cast<const MeshCollider*>(c);
        // Other collider shapes add nothing to the mesh.
        if (!box && !mesh) continue;
        int area = 0;
        if (auto* mod = c->gameObject()->GetComponentInParent<NavMeshModifier>()) {
            if (mod->ignoreFromBuild) continue;
            if (!mod->area.empty()) {
                // The area is a position in this list, so Build must be given settings with the
                // same order of names.
                auto it = std::find(settings.areaNames.begin(), settings.areaNames.end(), mod->area);
                if (it == settings.areaNames.end())
                    Log::WarningOnce("navarea:" + mod->area, "navigation build: unknown area \"" + mod->area +
                                                                 "\" on " + c->gameObject()->name + "; walks as Walkable");
                else
                    area = static_cast<int>(it - settings.areaNames.begin());
            }
        }
        NavMeshBuildSource src;
        src.area = area;
        if (box) AddBox(*box, src);
        else AddMesh(*mesh, src);
        // A mesh whose triangles were all dropped would be an empty source.
        if (!src.triangles.empty()) out.push_back(std::move(src));
    }
    return out;
}

std::shared_ptr<NavMeshData> Build(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& s,
                                   std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<NavMeshData> {
        if (error) *error = why;
        return nullptr;
    };
    if (s.areaNames.empty() || s.areaNames.size() > 16) return fail("1 to 16 area names");
    // Written as a negated conjunction so that a NaN, which fails each comparison, is refused as
    // well.
    if (!(s.cellSize > 0 && s.cellHeight > 0 && s.agentHeight > 0 && s.agentRadius >= 0 && s.agentClimb >= 0 &&
          s.tileSize >= 16 && s.tileSize <= 1024))
        return fail("cell sizes, agent sizes and tile size must be positive (tiles of 16 to 1024 cells)");

    Prepared p;
    bool any = false;
    for (auto& src : sources) {
        if (src.area < 0 || src.area >= static_cast<int>(s.areaNames.size())) return fail("a source names no area");
        // Source indices count from the source's own first vertex; this shifts them into the
        // merged array.
        int base = static_cast<int>(p.verts.size() / 3);
        for (auto& v : src.vertices) {
            p.verts.insert(p.verts.end(), {v.x, v.y, v.z});
            // The bounds hold nothing until the first vertex sets them.
            if (!any) {
                rcVcopy(p.bmin, &p.verts[p.verts.size() - 3]);
                rcVcopy(p.bmax, &p.verts[p.verts.size() - 3]);
                any = true;
            }
            rcVmin(p.bmin, &p.verts[p.verts.size() - 3]);
            rcVmax(p.bmax, &p.verts[p.verts.size() - 3]);
        }
        // The least upward part of a unit normal that still counts as floor: about 0.707 for 45
        // degrees. A steeper face has a smaller one.
        float walkable = std::cos(s.agentSlope / 180.f * RC_PI);
        if (src.solidBox) {
            SolidBox b;
            b.toLocal = glm::inverse(src.boxToWorld);
            b.center = src.boxCenter;
            b.half = src.boxHalfExtents;
            b.minX = b.minZ = 1e30f;
            b.maxX = b.maxZ = -1e30f;
            for (auto& v : src.vertices) {
                b.minX = std::min(b.minX, v.x), b.maxX = std::max(b.maxX, v.x);
                b.minZ = std::min(b.minZ, v.z), b.maxZ = std::max(b.maxZ, v.z);
            }
            // The flattest face of the box decides whether its top is floor.
            float up = 0;
            for (int axis = 0; axis < 3; ++axis) {
                // The rows of the inverse matrix are the world normals of the faces, right even
                // under uneven scale. The absolute value covers both opposite faces. A cube rolled
                // by 50 degrees gives cos 50 = 0.64 and sin 50 = 0.77, so its other side has
                // become the top and is floor at a 45 degree limit.
                Vector3 n = glm::normalize(Vector3(glm::transpose(b.toLocal)[axis]));
                up = std::max(up, std::fabs(n.y));
            }
            // Shifted by one because 0 is Recast's null area.
            b.area = up > walkable ? static_cast<unsigned char>(src.area + 1) : RC_NULL_AREA;
            p.boxes.push_back(b);
        }
        for (size_t i = 0; i + 2 < src.triangles.size(); i += 3) {
            int a = base + src.triangles[i], b = base + src.triangles[i + 1], c = base + src.triangles[i + 2];
            p.tris.insert(p.tris.end(), {a, b, c});
            // These pointers hold as p.verts does not grow inside this loop.
            const float *va = &p.verts[a * 3], *vb = &p.verts[b * 3], *vc = &p.verts[c * 3];
            float e0[3], e1[3], n[3];
            rcVsub(e0, vb, va);
            rcVsub(e1, vc, va);
            rcVcross(n, e0, e1);
            float len = std::sqrt(rcVdot(n, n));
            // The sign of n[1] counts: a face looking down is not floor. A triangle without area
            // has no normal and is never walkable.
            bool flat = len > 0 && n[1] / len > walkable;
            p.areas.push_back(flat ? static_cast<unsigned char>(src.area + 1) : RC_NULL_AREA);
            p.triMin.insert(p.triMin.end(), {std::min({va[0], vb[0], vc[0]}), std::min({va[2], vb[2], vc[2]})});
            p.triMax.insert(p.triMax.end(), {std::max({va[0], vb[0], vc[0]}), std::max({va[2], vb[2], vc[2]})});
        }
    }
    // Past this point at least one vertex exists, so the bounds are set.
    if (p.tris.empty()) return fail("no geometry to build from");
    // Head room above the highest surface.
    p.bmax[1] += s.agentHeight;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Height and radius round up and climb rounds down, so the agent is never treated as smaller
    // or more able than asked. The defaults give 9 cells of height, 2 of climb (0.45 / 0.2 = 2.25)
    // and 1 of radius.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // 12 world units, expressed in cells; the two region areas below are counts of cells.
    cfg.maxEdgeLen = static_cast<int>(12.f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // The most vertices Detour accepts in a polygon.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    // The eroded strip plus a few spare cells. With the defaults it is 4, making the grid 128 + 2
    // * 4 = 136 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.cellSize * 6.f;
    cfg.detailSampleMaxError = s.cellHeight * 1.f;

    float tw = s.tileSize * s.cellSize;
    // A level 150 units wide with 64-unit tiles needs 3. At least one, for geometry without extent
    // on an axis.
    int tilesX = std::max(1, static_cast<int>(std::ceil((p.bmax[0] - p.bmin[0]) / tw)));
    int tilesZ = std::max(1, static_cast<int>(std::ceil((p.bmax[2] - p.bmin[2]) / tw)));
    // Multiplied in 64 bits, so that later int products of the two cannot overflow.
    if (static_cast<long long>(tilesX) * tilesZ > (1 << 16)) return fail("the area needs more than 65536 tiles");

    std::vector<TileResult> results(static_cast<size_t>(tilesX * tilesZ));
    std::atomic<int> next{0};
    auto work = [&]() {
        // The counter hands out each index once. Tiles are numbered row by row: with 3 along x,
        // index 7 is tile 1, 2.
        for (int i; (i = next.fetch_add(1)) < tilesX * tilesZ;)
            results[static_cast<size_t>(i)] = BuildTile(p, s, cfg, i % tilesX, i / tilesX);
    };
    // hardware_concurrency may return 0 when the count is unknown.
    int threads = s.threads > 0 ? s.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, tilesX * tilesZ);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too.
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    std::vector<NavMeshData::Tile> tiles;
    // Going by index keeps the order of tiles, and which error is reported, independent of thread
    // timing.
    for (int i = 0; i < tilesX * tilesZ; ++i) {
        auto& r = results[static_cast<size_t>(i)];
        if (!r.error.empty()) return fail(r.error);
        if (r.data.empty()) continue;
        tiles.push_back({i % tilesX, i / tilesX, std::move(r.data)});
    }
    if (tiles.empty()) return fail("nothing walkable");
    // The same origin and tile width that placed the tiles in BuildTile; Detour uses them to find
    // the tile for a position.
    return NavMeshData::FromTiles(Vector3(p.bmin[0], p.bmin[1], p.bmin[2]), tw, std::move(tiles), s.areaNames,
                                  s.agentRadius, s.agentHeight, s.agentClimb, error);
}

}  // namespace NavMeshBuilder
}  // namespace engine
