// The city generator: the same seed writes the same level, another seed another city, and the
// shipped level is what the generator writes today.
#include "CityGenerator.hpp"
#include "CityNavMesh.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives the level as the exact text the tests compare. The counts pointer goes straight to
// Generate, and tests that need only the text leave it null.
std::string Write(const citygen::CitySettings& s, citygen::CityCounts* counts = nullptr) {
    return citygen::Serialize(citygen::Generate(s, counts));
}

TEST(CityGeneratorTest, OneSeedOneCityAnotherSeedAnother) {
    citygen::CitySettings a = citygen::ShippedSettings();
    std::string first = Write(a), second = Write(a);
    EXPECT_EQ(first, second);
    citygen::CitySettings b = a;
    // The seed is the only setting that differs, so any difference in the text comes from it.
    b.seed = a.seed + 1;
    std::string other = Write(b);
    EXPECT_NE(first, other);
    // Same grid, other lots and park: the road network keeps its size, the buildings change.
    citygen::CityCounts ca, cb;
    Write(a, &ca);
    Write(b, &cb);
    EXPECT_EQ(ca.junctions, cb.junctions);
    EXPECT_EQ(ca.blocks, cb.blocks);
    EXPECT_GE(ca.blocks, 60);  // 8 x 8 less the 2 x 2 park
    // Lower bounds, not exact figures, so a modest change in the generator's layout doesn't break
    // this test.
    EXPECT_GE(ca.laneNodes, 500);
    EXPECT_GT(ca.buildings, 250);
    EXPECT_GT(ca.parkingSpots, 60);
}

TEST(CityGeneratorTest, ShippedLevelIsTheGeneratorsOutput) {
    // Binary mode keeps line endings untouched, since the comparison is byte for byte.
    std::ifstream f(std::string(SKYLINE_ASSETS_DIR "/templates/levels/GenericLevel.json"), std::ios::binary);
    ASSERT_TRUE(f) << "the shipped level is missing";
    std::stringstream ss;
    ss << f.rdbuf();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole levels, as EXPECT_EQ
    // would.
    EXPECT_TRUE(ss.str() == Write(citygen::ShippedSettings())) << "GenericLevel.json is stale: run citygen";
}

TEST(CityGeneratorTest, ShippedSceneryIsTheCitysStreetsWithoutItsLife) {
    const auto level = citygen::Generate(citygen::ShippedSettings());
    // The scenery is derived from a generated level rather than from the shipped file, so a stale
    // level file can't affect this result.
    const auto scenery = citygen::Scenery(level, "CityScenery");
    std::ifstream f(std::string(SKYLINE_ASSETS_DIR "/templates/levels/CityScenery.json"), std::ios::binary);
    ASSERT_TRUE(f) << "the shipped scenery is missing";
    std::stringstream ss;
    ss << f.rdbuf();
    EXPECT_TRUE(ss.str() == citygen::Serialize(scenery)) << "CityScenery.json is stale: run citygen";
    // The streets, blocks, buildings, park and bounds; no controller, lanes, walkers or spawn point.
    EXPECT_FALSE(scenery.contains("components"));
    std::vector<std::string> groups;
    for (const auto& g : scenery["children"]) groups.push_back(g["name"]);
    // The vector comparison checks the order too, and the lookups below rely on it: index 0 has to
    // be Roads.
    EXPECT_EQ(groups, (std::vector<std::string>{"Roads", "City", "Park", "Bounds"}));
    EXPECT_EQ(scenery["children"][0]["children"].size(), 1u) << "the road surfaces alone";
    EXPECT_EQ(scenery["children"][0]["children"][0]["name"], "RoadSurfaces");
    // Searching the dumped text finds a name at any depth, as a key or as a value. The last
    // pattern, a quote followed by @, catches every string that begins with @.
    const std::string text = scenery.dump();
    for (const char* life : {"VehiclePath", "WaysControl", "TrafficLight", "WayPointGroup", "ParkingSpot", "SpawnPoint",
                             "NavMeshSurface", "LevelController", "\"@"})
        EXPECT_EQ(text.find(life), std::string::npos) << life;
}

// A file that can't be opened gives an empty vector, which the caller has to check for.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(CityGeneratorTest, NavigationMeshBakesTheSameEveryTimeAndShipsCurrent) {
    engine::Log::SetQuiet(true);
    // The runtime is shared by the whole process, so it is reset before the bakes and again at the
    // end, leaving nothing for later tests.
    engine::Runtime::Get().Reset();
    citygen::CitySettings small = citygen::ShippedSettings();
    // A smaller city keeps the repeated bakes short. Four is just above the three blocks that the
    // last test expects to be refused.
    small.blocks = 4;
    std::string error;
    auto level = citygen::Generate(small);
    auto one = citygen::BakeNavMesh(level, &error, 1);
    // An empty result means the bake failed. Without this stop, two failed bakes would compare
    // equal below.
    ASSERT_FALSE(one.empty()) << error;
    // Only the last argument changes, from 1 to 4, and the mesh must still match byte for byte.
    EXPECT_EQ(citygen::BakeNavMesh(level, &error, 4), one);
    // The shipped mesh is the bake of the shipped level.
    auto shipped = ReadBytes(std::string(SKYLINE_ASSETS_DIR "/templates/levels/GenericLevel.navmesh"));
    ASSERT_FALSE(shipped.empty()) << "the shipped navigation mesh is missing";
    EXPECT_TRUE(citygen::BakeNavMesh(citygen::Generate(citygen::ShippedSettings()), &error) == shipped)
        << "GenericLevel.navmesh is stale: run citygen";
    engine::Runtime::Get().Reset();
}

TEST(CityGeneratorTest, RefusesSettingsItCannotBuild) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(citygen::CitySettings&);
    } cases[] = {
        {"too few blocks for the park", [](citygen::CitySettings& s) { s.blocks = 3; }},
        {"blocks too narrow for a lot", [](citygen::CitySettings& s) { s.blockPitch = 40; }},
        {"buildings lower than their minimum", [](citygen::CitySettings& s) { s.maxBuildingHeight = 2; }},
    };
    for (auto& c : cases) {
        // Each case starts from a fresh copy of the valid settings, so its single change is what
        // causes the refusal.
        citygen::CitySettings s = citygen::ShippedSettings();
        c.change(s);
        EXPECT_THROW(citygen::Generate(s), std::invalid_argument) << c.what;
    }
}

}  // namespace
