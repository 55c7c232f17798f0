// The navigation module over Recast/Detour: a small street baked from real colliders, then
// nearest points, paths, random points, area masks, the file format and the level component.
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshBuilder.hpp"
#include "engine/navigation/NavMeshData.hpp"
#include "engine/navigation/NavMeshModifier.hpp"
#include "engine/navigation/NavMeshSurface.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cstddef>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

#include <unistd.h>
#include <fstream>

using namespace engine;

namespace {

// A 60 x 40 m road with a raised sidewalk along its north side, a wall across the road with a gap,
// a tall box whose roof is out of reach, and a crate on a body (left out: it moves).
class NavMeshTest : public ::testing::Test {
protected:
    NavMeshBuildSettings settings;
    GameObject* root = nullptr;

    void SetUp() override {
        Log::SetQuiet(true);
        Runtime::Get().Reset();
        settings.areaNames = {"Walkable", "Not Walkable", "Jump", "Road", "Sidewalk"};
        settings.tileSize = 32;
        root = GameObject::Create("Street");
        Box("Road", {0, -0.5f, 0}, {60, 1, 40}, "Road");
        Box("Sidewalk", {0, -0.425f, 24}, {60, 1.15f, 8}, "Sidewalk");  // top at 0.15 m
        Box("WallWest", {-10, 2, -5}, {1, 4, 30}, "");                  // gap north of z = 10
        Box("Tower", {20, 5, -10}, {6, 10, 6}, "");
        GameObject* crate = Box("Crate", {-20, 1, -10}, {4, 2, 4}, "");
        crate->AddComponent<Rigidbody>()->isKinematic = true;
    }
    void TearDown() override { Runtime::Get().Reset(); }

    GameObject* Box(const char* name, Vector3 at, Vector3 size, const char* area) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(root->transform());
        go->transform()->SetPosition(at);
        go->transform()->SetLocalScale(size);
        go->AddComponent<BoxCollider>();
        if (*area) go->AddComponent<NavMeshModifier>()->area = area;
        return go;
    }
    std::shared_ptr<NavMeshData> Bake(int threads = 2) {
        settings.threads = threads;
        std::string error;
        auto data = NavMeshBuilder::Build(NavMeshBuilder::CollectSources(root, NavMesh::AllAreas, settings), settings, &error);
        EXPECT_TRUE(data) << error;
        return data;
    }
};

TEST_F(NavMeshTest, NearestPointKeepsToTheAreaAsked) {
    int handle = NavMesh::AddNavMeshData(Bake());
    EXPECT_EQ(NavMesh::GetAreaFromName("Sidewalk"), 4);
    EXPECT_EQ(NavMesh::GetAreaFromName("Pavement"), -1);
    uint32_t sidewalk = NavMesh::GetAreaMask({"Sidewalk"}), road = NavMesh::GetAreaMask({"Road"});
    NavMeshHit hit;
    // On the sidewalk, any area: the sidewalk under the point.
    ASSERT_TRUE(NavMesh::SamplePosition({5, 0.15f, 24}, hit, 2.f, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, sidewalk);
    EXPECT_NEAR(hit.position.y, 0.15f, 0.25f);
    EXPECT_LT(hit.distance, 0.3f);
    // The same point asking for road only: the road's edge below the kerb.
    ASSERT_TRUE(NavMesh::SamplePosition({5, 0.15f, 24}, hit, 6.f, road));
    EXPECT_EQ(hit.mask, road);
    EXPECT_LT(hit.position.z, 20.5f);
    // Nothing within reach, a zero reach, or an area no polygon has.
    EXPECT_FALSE(NavMesh::SamplePosition({5, 30.f, 24}, hit, 2.f, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({5, 0.15f, 24}, hit, 0.f, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({5, 0.15f, 24}, hit, 2.f, NavMesh::GetAreaMask({"Jump"})));
    EXPECT_FALSE(hit.hit);
    // Nothing at street level inside the tower.
    EXPECT_FALSE(NavMesh::SamplePosition({20, 0, -10}, hit, 0.5f, NavMesh::AllAreas)) << hit.position.y;
    // The moving crate is no obstacle in the bake: its place is walkable road.
    ASSERT_TRUE(NavMesh::SamplePosition({-20, 0, -10}, hit, 0.5f, road));
    NavMesh::RemoveNavMeshData(handle);
    EXPECT_FALSE(NavMesh::SamplePosition({5, 0.15f, 24}, hit, 2.f, NavMesh::AllAreas));
}

TEST_F(NavMeshTest, PathsGoRoundWallsAndUpKerbs) {
    int handle = NavMesh::AddNavMeshData(Bake());
    NavMeshPath path;
    // Across the wall: through the gap at its north end, then up onto the sidewalk.
    Vector3 from{-25, 0, -10}, to{25, 0.15f, 24};
    ASSERT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(glm::distance(path.corners.front(), from), 0.f, 0.5f);
    EXPECT_NEAR(glm::distance(path.corners.back(), to), 0.f, 0.5f);
    EXPECT_GT(path.Length(), glm::distance(from, to) + 1.f);
    bool throughGap = false;
    for (auto& c : path.corners) throughGap |= std::fabs(c.x + 10.f) < 2.f && c.z > 9.f;
    EXPECT_TRUE(throughGap);
    // Road only: no end within an agent's reach of the sidewalk point.
    EXPECT_FALSE(NavMesh::CalculatePath(from, to, NavMesh::GetAreaMask({"Road"}), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    // The tower's roof is an island: the path is partial and ends on the street.
    EXPECT_FALSE(NavMesh::CalculatePath(from, {20, 10, -10}, NavMesh::AllAreas, path));
    ASSERT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_LT(path.corners.back().y, 1.f);
    NavMesh::RemoveNavMeshData(handle);
    EXPECT_FALSE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
}

TEST_F(NavMeshTest, RandomPointsRepeatWithTheSeedAndKeepToTheMesh) {
    NavMesh::AddNavMeshData(Bake());
    auto draw = [](uint64_t seed) {
        Random::InitState(seed);
        std::vector<Vector3> pts;
        NavMeshHit hit;
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(NavMesh::RandomPoint(hit, NavMesh::GetAreaMask({"Sidewalk"})));
            EXPECT_GT(hit.position.z, 19.5f);
            pts.push_back(hit.position);
        }
        EXPECT_TRUE(NavMesh::RandomPointAround({0, 0, 0}, 5.f, hit, NavMesh::AllAreas));
        EXPECT_LT(glm::distance(hit.position, Vector3(0, 0, 0)), 12.f);
        pts.push_back(hit.position);
        return pts;
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
}

TEST_F(NavMeshTest, TriangulationCoversTheWalkableGround) {
    NavMesh::AddNavMeshData(Bake());
    auto tri = NavMesh::CalculateTriangulation();
    ASSERT_FALSE(tri.indices.empty());
    EXPECT_EQ(tri.indices.size(), tri.areas.size() * 3);
    Bounds b = NavMesh::TriangulationBounds();
    EXPECT_LT(b.min().x, -28.f);
    EXPECT_GT(b.max().x, 28.f);
    EXPECT_GT(b.max().z, 26.f);
    bool road = false, sidewalk = false;
    for (int a : tri.areas) road |= a == 3, sidewalk |= a == 4;
    EXPECT_TRUE(road && sidewalk);
}

// The bytes with one int of the first Detour tile's header replaced.
std::vector<uint8_t> WithTileInt(std::vector<uint8_t> b, size_t offset, int32_t value) {
    const uint8_t magic[4] = {'V', 'A', 'N', 'D'};  // 'DNAV' as a little-endian int
    auto it = std::search(b.begin(), b.end(), magic, magic + 4);
    EXPECT_NE(it, b.end());
    std::memcpy(&*(it + static_cast<long>(offset)), &value, 4);
    return b;
}

// The bytes with the first vertex index of the first tile's first polygon replaced.
std::vector<uint8_t> WithFirstPolygonVertex(std::vector<uint8_t> b, uint16_t index) {
    const uint8_t magic[4] = {'V', 'A', 'N', 'D'};
    auto it = std::search(b.begin(), b.end(), magic, magic + 4);
    dtMeshHeader h;
    std::memcpy(&h, &*it, sizeof h);
    size_t polys = ((sizeof(dtMeshHeader) + 3) & ~size_t(3)) + ((12 * static_cast<size_t>(h.vertCount) + 3) & ~size_t(3));
    std::memcpy(&*(it + static_cast<long>(polys + offsetof(dtPoly, verts))), &index, 2);
    return b;
}

// The bytes with the float at `offset` from the start of the file replaced.
std::vector<uint8_t> WithFloatAt(std::vector<uint8_t> b, size_t offset, float value) {
    std::memcpy(b.data() + offset, &value, 4);
    return b;
}

// The offset of the first tile in the file.
size_t FirstTile(const std::vector<uint8_t>& b) {
    const uint8_t magic[4] = {'V', 'A', 'N', 'D'};
    return static_cast<size_t>(std::search(b.begin(), b.end(), magic, magic + 4) - b.begin());
}

TEST_F(NavMeshTest, BakingRepeatsByteForByteAndTheFileReadsBack) {
    auto one = Bake(1)->Write(), four = Bake(4)->Write();
    EXPECT_EQ(one, four);
    std::string error;
    auto back = NavMeshData::Read(one, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Write(), one);
    EXPECT_EQ(back->areaNames(), settings.areaNames);
    EXPECT_GT(back->polygonCount(), 0);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"another kind of file", std::vector<uint8_t>{'{', '"', 'a', '"', ':', '1', '}', '\n'}},
        {"cut short", std::vector<uint8_t>(one.begin(), one.begin() + static_cast<long>(one.size() / 2))},
        {"trailing bytes", [&] { auto b = one; b.push_back(0); return b; }()},
        {"a newer version", [&] { auto b = one; b[4] = 9; return b; }()},
        {"a tile whose counts lie", [&] { return WithTileInt(one, 24, 0x7fff); }()},  // its polygon count
        {"a polygon past the vertices", [&] { return WithFirstPolygonVertex(one, 0xFFFF); }()},
    };
    for (auto& c : cases) {
        error.clear();
        EXPECT_EQ(NavMeshData::Read(c.bytes, &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Numbers that are not finite, in the file's header (after its magic and version) and in a tile.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const size_t tile = FirstTile(one), firstVertex = (sizeof(dtMeshHeader) + 3) & ~size_t(3);
    dtMeshHeader header;
    std::memcpy(&header, one.data() + tile, sizeof header);
    const size_t lastCoordinate = firstVertex + sizeof(float) * (3 * size_t(header.vertCount) - 1);
    struct Finite {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    } finite[] = {
        {"a NaN origin", WithFloatAt(one, 8, nan), "header holds a number that is not finite"},
        {"an infinite tile size", WithFloatAt(one, 20, inf), "header holds a number that is not finite"},
        {"an infinite agent radius", WithFloatAt(one, 24, -inf), "header holds a number that is not finite"},
        {"a NaN in a tile's bounds", WithFloatAt(one, tile + offsetof(dtMeshHeader, bmin), nan), "not a finite number"},
        {"an infinite vertex", WithFloatAt(one, tile + firstVertex + 4, inf), "not a finite number"},
        {"a NaN in the last vertex's last coordinate", WithFloatAt(one, tile + lastCoordinate, nan), "not a finite number"},
    };
    for (auto& c : finite) {
        error.clear();
        EXPECT_EQ(NavMeshData::Read(c.bytes, &error), nullptr) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

// A file on disk reads to the bytes written, whole; a short or empty file is refused.
TEST_F(NavMeshTest, AFileReadsBackWholeFromDisk) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("navfile-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto one = Bake()->Write();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool reads;
    } cases[] = {
        {"whole.navmesh", one, true},
        {"empty.navmesh", {}, false},
        {"short.navmesh", std::vector<uint8_t>(one.begin(), one.end() - 1), false},
        {"long.navmesh", [&] { auto b = one; b.push_back(7); return b; }(), false},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / c.name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        std::string error;
        auto data = NavMesh::LoadFile(file.string(), &error);
        EXPECT_EQ(data != nullptr, c.reads) << c.name << ": " << error;
        if (data) {
            EXPECT_EQ(data->Write(), c.bytes) << c.name;
        }
    }
    fs::remove_all(dir);
}

TEST_F(NavMeshTest, BuildRefusesWhatItCannotBake) {
    std::string error;
    EXPECT_EQ(NavMeshBuilder::Build({}, settings, &error), nullptr);
    EXPECT_FALSE(error.empty());
    auto sources = NavMeshBuilder::CollectSources(root, NavMesh::AllAreas, settings);
    NavMeshBuildSettings bad = settings;
    bad.cellSize = 0;
    EXPECT_EQ(NavMeshBuilder::Build(sources, bad, &error), nullptr);
    bad = settings;
    bad.areaNames.clear();
    EXPECT_EQ(NavMeshBuilder::Build(sources, bad, &error), nullptr);
    // An area name the build does not know walks as Walkable, reported once.
    Log::ResetCounts();
    root->transform()->Find("Road")->gameObject()->GetComponent<NavMeshModifier>()->area = "Lava";
    auto s = NavMeshBuilder::CollectSources(root, NavMesh::AllAreas, settings);
    EXPECT_EQ(Log::WarningCount(), 1);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front().area, 0);
    // Ignored objects and other layers stay out.
    root->transform()->Find("Tower")->gameObject()->AddComponent<NavMeshModifier>()->ignoreFromBuild = true;
    root->transform()->Find("Sidewalk")->gameObject()->layer = 5;
    EXPECT_EQ(NavMeshBuilder::CollectSources(root, ~(1u << 5), settings).size(), s.size() - 2);
}

TEST_F(NavMeshTest, SurfaceLoadsItsFileWhileEnabledAndRefusesPathsOutOfTheData) {
    namespace fs = std::filesystem;
    std::string oldRoot = Assets::Root();
    fs::path dir = fs::temp_directory_path() / ("navsurface-" + std::to_string(::getpid()));
    fs::create_directories(dir / "levels");
    auto bytes = Bake()->Write();
    std::ofstream(dir / "levels" / "Street.navmesh", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Assets::SetRoot(dir.string());

    GameObject* level = GameObject::Create("Level");
    level->SetActive(false);
    auto* surface = level->AddComponent<NavMeshSurface>();
    surface->navMeshData = "levels/Street.navmesh";
    EXPECT_FALSE(NavMesh::HasData());
    level->SetActive(true);
    EXPECT_TRUE(surface->loaded());
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({5, 0.15f, 24}, hit, 2.f, NavMesh::AllAreas));
    level->SetActive(false);
    EXPECT_FALSE(NavMesh::HasData());

    for (const char* bad : {"../Street.navmesh", "/etc/Street.navmesh", "levels/../../x.navmesh", "levels/Street.json",
                            "levels\\Street.navmesh", "", "levels/Missing.navmesh"}) {
        Log::ResetCounts();
        surface->navMeshData = bad;
        level->SetActive(true);
        EXPECT_FALSE(surface->loaded()) << bad;
        EXPECT_EQ(Log::ErrorCount(), 1) << bad;
        level->SetActive(false);
    }
    Assets::SetRoot(oldRoot);
    fs::remove_all(dir);
}

}  // namespace
