/*
 * Holds a baked navigation mesh as raw Detour tiles, turns them into a live dtNavMesh with a query
 * object, and saves and loads them in a small binary format. FromTiles is the common way in for
 * fresh bakes and for Read, so both pass the same checks in Init. Each tile is tested first for
 * structure, then for finite numbers, and then given to Detour as a copy. Write stores the kept
 * originals, in the field order Read expects.
 */
#include "engine/navigation/NavMeshData.hpp"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <span>
#include <vector>

namespace engine {

namespace {
constexpr char kMagic[4] = {'S', 'K', 'N', 'M'};
// Read accepts this version alone, so a change to the layout that Write produces needs a new
// number.
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxTiles = 1u << 16;
constexpr uint32_t kMaxAreas = 16;  // one Detour flag bit each
// Limits the length a file can claim for an area name.
constexpr uint32_t kMaxNameLength = 64;
// The most nodes a Detour query can hold with its 16-bit node indices.
constexpr int kQueryNodes = 65535;

// Appends values as they lie in memory, in the machine's byte order. Suited to plain numbers; a
// struct would bring its padding along.
struct Writer {
    std::vector<uint8_t> out;
    template <class T>
    void Put(const T& v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), p, p + sizeof(T));
    }
    void Bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
};

// Keeps at <= in.size(), so the subtraction in the length checks cannot wrap round. A failed read
// moves nothing and leaves the target as it was.
struct Reader {
    std::span<const uint8_t> in;
    size_t at = 0;
    template <class T>
    bool Get(T& v) {
        if (in.size() - at < sizeof(T)) return false;
        // Copied, since a value in the file may start at any address.
        std::memcpy(&v, in.data() + at, sizeof(T));
        at += sizeof(T);
        return true;
    }
    bool Bytes(std::vector<uint8_t>& v, size_t n) {
        // Checked before the vector grows, so a huge size in a damaged file allocates nothing.
        if (in.size() - at < n) return false;
        v.assign(in.data() + at, in.data() + at + n);
        at += n;
        return true;
    }
};

// Returns false so that a caller can report and leave in one statement.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// Rounds up to a multiple of four: 5 becomes 8, 8 stays 8.
int64_t Align4(int64_t n) { return (n + 3) & ~int64_t(3); }

// Where each array of a Detour tile starts, from its header's counts (as dtNavMesh::addTile lays them out).
struct TileLayout {
    int64_t verts, polys, details, detailVerts, detailTris, bvNodes, offMeshCons, end;
};
// Sums in 64 bits. With the count limit ValidTile sets beforehand, the offsets cannot overflow.
TileLayout LayoutOf(const dtMeshHeader& h) {
    TileLayout l{};
    int64_t at = Align4(sizeof(dtMeshHeader));
    l.verts = at;
    at += Align4(int64_t(sizeof(float)) * 3 * h.vertCount);
    l.polys = at;
    at += Align4(int64_t(sizeof(dtPoly)) * h.polyCount);
    // The links' space is stepped over without noting its start: Detour fills it at run time and
    // nothing here reads it.
    at += Align4(int64_t(sizeof(dtLink)) * h.maxLinkCount);
    l.details = at;
    at += Align4(int64_t(sizeof(dtPolyDetail)) * h.detailMeshCount);
    l.detailVerts = at;
    at += Align4(int64_t(sizeof(float)) * 3 * h.detailVertCount);
    l.detailTris = at;
    // Four bytes each: three vertex indices and a byte of edge flags.
    at += Align4(int64_t(4) * h.detailTriCount);
    l.bvNodes = at;
    at += Align4(int64_t(sizeof(dtBVNode)) * h.bvNodeCount);
    l.offMeshCons = at;
    at += Align4(int64_t(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
    l.end = at;
    return l;
}

bool AllFinite(const float* f, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        if (!std::isfinite(f[i])) return false;
    return true;
}

// Detour does arithmetic on a tile's floats without looking: a NaN or an infinity in its bounds,
// vertices or links would send queries anywhere. Only for a tile ValidTile passed.
bool FiniteTile(const std::vector<uint8_t>& d) {
    dtMeshHeader h;
    std::memcpy(&h, d.data(), sizeof h);
    const float header[] = {h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bmin[0], h.bmin[1],
                            h.bmin[2],        h.bmax[0],        h.bmax[1],       h.bmax[2], h.bvQuantFactor};
    if (!AllFinite(header, std::size(header))) return false;
    const TileLayout l = LayoutOf(h);
    // Read in place, one float at a time: a copy of a city's vertices cost more than the test.
    auto floats = [&](int64_t at, int64_t n) {
        const uint8_t* p = d.data() + at;
        for (int64_t i = 0; i < n; ++i, p += sizeof(float)) {
            float f;
            std::memcpy(&f, p, sizeof f);
            if (!std::isfinite(f)) return false;
        }
        return true;
    };
    if (!floats(l.verts, 3 * int64_t(h.vertCount)) || !floats(l.detailVerts, 3 * int64_t(h.detailVertCount)))
        return false;
    for (int i = 0; i < h.offMeshConCount; ++i) {
        dtOffMeshConnection c;
        std::memcpy(&c, d.data() + l.offMeshCons + int64_t(sizeof c) * i, sizeof c);
        // The position holds both end points, hence six floats.
        if (!AllFinite(c.pos, 6) || !std::isfinite(c.rad)) return false;
    }
    return true;
}

// Detour trusts a tile's counts and indices; a file is checked before any of it is used.
bool ValidTile(const std::vector<uint8_t>& d) {
    if (d.size() < sizeof(dtMeshHeader)) return false;
    dtMeshHeader h;
    std::memcpy(&h, d.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
    // Generous for one tile, and small enough to keep the layout sums and index arithmetic in
    // range.
    const int kMax = 1 << 20;
    for (int n : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount, h.detailTriCount,
                  h.bvNodeCount, h.offMeshConCount})
        if (n < 0 || n > kMax) return false;
    if (h.offMeshBase < 0 || h.offMeshBase > h.polyCount || h.offMeshConCount > h.polyCount) return false;
    const TileLayout l = LayoutOf(h);
    // The size must match exactly. Once it does, every array lies inside the buffer and the loops
    // below may read by count alone.
    if (l.end != static_cast<int64_t>(d.size())) return false;
    const int64_t polys = l.polys, details = l.details, dtris = l.detailTris, bv = l.bvNodes;
    // Off-mesh connections are polygons too, placed after the ground ones; they have no detail
    // mesh.
    int ground = h.polyCount - h.offMeshConCount;
    if (h.detailMeshCount < ground) return false;
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly p;
        std::memcpy(&p, d.data() + polys + int64_t(sizeof(dtPoly)) * i, sizeof p);
        // Two vertices are allowed because an off-mesh connection is stored as a polygon of its
        // two ends.
        if (p.vertCount > DT_VERTS_PER_POLYGON || p.vertCount < 2) return false;
        for (int k = 0; k < p.vertCount; ++k) {
            if (p.verts[k] >= h.vertCount) return false;
            // 0 means no neighbour, the external flag marks an edge on the tile's border, and
            // anything else is a polygon index plus one: 5 stands for polygon 4.
            unsigned short n = p.neis[k];
            if (n != 0 && !(n & DT_EXT_LINK) && n - 1 >= h.polyCount) return false;
        }
        if (i >= ground) continue;
        dtPolyDetail pd;
        std::memcpy(&pd, d.data() + details + int64_t(sizeof(dtPolyDetail)) * i, sizeof pd);
        // Added in 64 bits, so a huge base cannot wrap round and seem to fit.
        if (int64_t(pd.vertBase) + pd.vertCount > h.detailVertCount || int64_t(pd.triBase) + pd.triCount > h.detailTriCount)
            return false;
        for (int t = 0; t < pd.triCount; ++t) {
            const uint8_t* tri = d.data() + dtris + 4 * (int64_t(pd.triBase) + t);
            // Detail triangles number the polygon's own vertices first and the extra detail
            // vertices after them. With 4 and 3 of these, indices 0 to 6 are valid.
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= p.vertCount + pd.vertCount) return false;
        }
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode n;
        std::memcpy(&n, d.data() + bv + int64_t(sizeof(dtBVNode)) * i, sizeof n);
        // A leaf holds a polygon index; a negative value is how many nodes to skip when the box is
        // missed. At node 10 of 20 the skip may be at most 10, which lands just past the end.
        if (n.i >= h.polyCount || (n.i < 0 && -n.i > h.bvNodeCount - i)) return false;
    }
    return true;
}
}  // namespace

NavMeshData::NavMeshData() = default;

NavMeshData::~NavMeshData() {
    // The query points into the mesh, so it goes first. Both calls accept null, which covers an
    // Init that stopped early; freeing the mesh also frees the tile copies it owns.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

int NavMeshData::polygonCount() const {
    int n = 0;
    if (!mesh_) return 0;
    // Through a const pointer the public getTile is chosen; Detour's non-const overload is
    // private.
    const dtNavMesh* mesh = mesh_;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh->getTile(i);
        // Slots without a tile have no header.
        if (t && t->header) n += t->header->polyCount;
    }
    return n;
}

// Runs once on a filled object. After a failure whatever was allocated stays in the members for
// the destructor.
bool NavMeshData::Init(std::string* error) {
    for (float f : {origin_.x, origin_.y, origin_.z, tileWorldSize_, agentRadius_, agentHeight_, agentClimb_})
        if (!std::isfinite(f)) return Fail(error, "the navigation mesh's header holds a number that is not finite");
    if (!(tileWorldSize_ > 0)) return Fail(error, "tile size must be positive");
    if (areaNames_.empty() || areaNames_.size() > kMaxAreas) return Fail(error, "1 to 16 area names");
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    if (!mesh_ || !query_) return Fail(error, "out of memory");
    dtNavMeshParams params{};
    params.orig[0] = origin_.x;
    params.orig[1] = origin_.y;
    params.orig[2] = origin_.z;
    params.tileWidth = tileWorldSize_;
    params.tileHeight = tileWorldSize_;
    // Rounded up to a power of two, as Detour indexes tiles by whole bits: 5 tiles get 8 slots.
    int maxTiles = 1;
    while (maxTiles < static_cast<int>(tiles_.size())) maxTiles <<= 1;
    params.maxTiles = maxTiles;
    // Detour packs tile and polygon indices into 32 bits.
    int tileBits = 0;
    while ((1 << tileBits) < maxTiles) ++tileBits;
    // Tile and polygon indices share 22 bits, leaving the 10 Detour demands for its salt, the
    // counter that tells stale references apart. With 8 tiles, 3 bits go to tiles and 19 to
    // polygons; a single tile stops at 20.
    params.maxPolys = 1 << std::min(22 - tileBits, 20);
    if (dtStatusFailed(mesh_->init(&params))) return Fail(error, "the navigation mesh cannot be set up");
    bool first = true;
    for (auto& t : tiles_) {
        if (t.data.empty()) continue;
        // Must come before FiniteTile, which trusts the header's counts.
        if (!ValidTile(t.data))
            return Fail(error, "tile " + std::to_string(t.x) + ", " + std::to_string(t.y) + " is damaged");
        if (!FiniteTile(t.data))
            return Fail(error, "tile " + std::to_string(t.x) + ", " + std::to_string(t.y) +
                                   " holds a coordinate that is not a finite number");
        // Detour links tiles by writing into their bytes: it gets its own copy, ours stays as baked.
        auto* copy = static_cast<unsigned char*>(dtAlloc(t.data.size(), DT_ALLOC_PERM));
        if (!copy) return Fail(error, "out of memory");
        std::memcpy(copy, t.data.data(), t.data.size());
        dtTileRef ref = 0;
        // On success the flag makes the mesh the owner of the copy; on failure it is still ours to
        // free. A second tile at an occupied place fails here too.
        if (dtStatusFailed(mesh_->addTile(copy, static_cast<int>(t.data.size()), DT_TILE_FREE_DATA, 0, &ref))) {
            dtFree(copy);
            return Fail(error, "tile " + std::to_string(t.x) + ", " + std::to_string(t.y) + " is not a Detour tile");
        }
        const dtMeshTile* tile = mesh_->getTileByRef(ref);
        Vector3 lo(tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]);
        Vector3 hi(tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]);
        // The first tile replaces the initial bounds; growing them instead would draw in whatever
        // they held before.
        if (first) bounds_.SetMinMax(lo, hi);
        else bounds_.Encapsulate(Bounds{(lo + hi) * 0.5f, hi - lo});
        first = false;
    }
    if (dtStatusFailed(query_->init(mesh_, kQueryNodes))) return Fail(error, "the query cannot be set up");
    return true;
}

std::shared_ptr<NavMeshData> NavMeshData::FromTiles(const Vector3& origin, float tileWorldSize, std::vector<Tile> tiles,
                                                    std::vector<std::string> areaNames, float agentRadius,
                                                    float agentHeight, float agentClimb, std::string* error) {
    auto d = std::make_shared<NavMeshData>();
    d->origin_ = origin;
    d->tileWorldSize_ = tileWorldSize;
    d->tiles_ = std::move(tiles);
    d->areaNames_ = std::move(areaNames);
    d->agentRadius_ = agentRadius;
    d->agentHeight_ = agentHeight;
    d->agentClimb_ = agentClimb;
    // Checked before Init, which converts the count to int and doubles up to it.
    if (d->tiles_.size() > kMaxTiles) {
        Fail(error, "too many tiles");
        return nullptr;
    }
    if (!d->Init(error)) return nullptr;
    return d;
}

// Takes tiles_ rather than the live mesh, whose copies contain links written at run time. Names
// and tiles carry their length in front, and numbers are cast to fixed widths so the file does not
// depend on the size of int.
std::vector<uint8_t> NavMeshData::Write() const {
    Writer w;
    w.Bytes(reinterpret_cast<const uint8_t*>(kMagic), 4);
    w.Put(kVersion);
    for (float f : {origin_.x, origin_.y, origin_.z, tileWorldSize_, agentRadius_, agentHeight_, agentClimb_}) w.Put(f);
    w.Put(static_cast<uint32_t>(areaNames_.size()));
    for (auto& n : areaNames_) {
        w.Put(static_cast<uint32_t>(n.size()));
        w.Bytes(reinterpret_cast<const uint8_t*>(n.data()), n.size());
    }
    w.Put(static_cast<uint32_t>(tiles_.size()));
    for (auto& t : tiles_) {
        w.Put(static_cast<int32_t>(t.x));
        w.Put(static_cast<int32_t>(t.y));
        w.Put(static_cast<uint32_t>(t.data.size()));
        w.Bytes(t.data.data(), t.data.size());
    }
    // A member of a local is not moved by itself on return; without this the whole buffer would be
    // copied.
    return std::move(w.out);
}

std::shared_ptr<NavMeshData> NavMeshData::Read(std::span<const uint8_t> bytes, std::string* error) {
    Reader r{bytes};
    uint32_t version = 0;
    // Eight bytes are the mark and the version, so both can be read after this test.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        Fail(error, "not a navigation mesh file");
        return nullptr;
    }
    r.at = 4;
    if (!r.Get(version) || version != kVersion) {
        Fail(error, "navigation mesh version " + std::to_string(version) + " (this build reads " +
                        std::to_string(kVersion) + ")");
        return nullptr;
    }
    Vector3 origin;
    float tile = 0, radius = 0, height = 0, climb = 0;
    uint32_t areaCount = 0, tileCount = 0;
    auto truncated = [&]() {
        Fail(error, "the navigation mesh file is cut short or damaged");
        return nullptr;
    };
    if (!r.Get(origin.x) || !r.Get(origin.y) || !r.Get(origin.z) || !r.Get(tile) || !r.Get(radius) ||
        !r.Get(height) || !r.Get(climb) || !r.Get(areaCount) || areaCount == 0 || areaCount > kMaxAreas)
        return truncated();
    std::vector<std::string> names;
    for (uint32_t i = 0; i < areaCount; ++i) {
        uint32_t len = 0;
        std::vector<uint8_t> s;
        // An overlong name is refused before its bytes are read.
        if (!r.Get(len) || len > kMaxNameLength || !r.Bytes(s, len)) return truncated();
        names.emplace_back(s.begin(), s.end());
    }
    if (!r.Get(tileCount) || tileCount > kMaxTiles) return truncated();
    // All entries are made at once, which the limit on tileCount keeps affordable.
    std::vector<Tile> tiles(tileCount);
    for (auto& t : tiles) {
        int32_t x = 0, y = 0;
        uint32_t size = 0;
        if (!r.Get(x) || !r.Get(y) || !r.Get(size) || !r.Bytes(t.data, size)) return truncated();
        t.x = x;
        t.y = y;
    }
    // Bytes left over mean the counts and the contents disagree, so the file is refused.
    if (r.at != bytes.size()) return truncated();
    return FromTiles(origin, tile, std::move(tiles), std::move(names), radius, height, climb, error);
}

}  // namespace engine
