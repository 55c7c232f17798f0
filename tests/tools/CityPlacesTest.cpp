// The pub and the building for sale in the generated city: on their lots, with their entrances,
// and reachable on foot from the player's start over the walkers' navigation mesh.
#include "CityGenerator.hpp"
#include "CityPlaces.hpp"
#include "engine/Log.hpp"
#include "engine/navigation/NavMesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

const json* Child(const json& node, const std::string& name) {
    if (!node.contains("children")) return nullptr;
    for (const json& k : node["children"])
        if (k.value("name", "") == name) return &k;
    return nullptr;
}

engine::Vector3 At(const json& position) {
    return {position[0].get<float>(), position[1].get<float>(), position[2].get<float>()};
}

TEST(CityPlacesTest, ThePubAndABuildingForSaleStandOnTheirLotsAndAreReachableOnFootFromTheStart) {
    engine::Log::SetQuiet(true);
    const json level = citygen::Generate(citygen::ShippedSettings());
    const json* city = Child(level, "City");
    ASSERT_NE(city, nullptr);
    const json* lots = Child(*city, "Placeholders");
    ASSERT_NE(lots, nullptr);
    const json* spawns = Child(level, "SpawnPoints");
    ASSERT_NE(spawns, nullptr);
    const engine::Vector3 start = At((*spawns)["children"][0]["position"]);

    // Each entrance stands on its lot's front with a solid house behind it; the lots without a
    // house keep their marked placeholder.
    struct Found {
        std::string lot, entrance;
        engine::Vector3 door;
    };
    std::vector<Found> entrances;
    std::vector<std::string> buildingKeys;
    for (const json& lot : (*lots)["children"]) {
        const std::string name = lot["name"];
        const engine::Vector3 centre = At(lot["position"]);
        for (const json& k : lot["children"]) {
            if (!k.contains("template") || (k["template"] != "Pub" && k["template"] != "RentBuilding")) continue;
            const engine::Vector3 door = centre + At(k["position"]);
            entrances.push_back({name, k["template"], door});
            if (k["template"] == "RentBuilding") {
                const json& property = k["components"][0];
                EXPECT_EQ(property["type"], "PropertyController");
                EXPECT_GT(property["priceBaseValue"].get<int>(), 0);
                EXPECT_GT(property["rentBasePrice"].get<int>(), 0);
                // The rating starts below full: its fill is rent x 360 / price at a multiplier of 1.
                EXPECT_LT(property["rentBasePrice"].get<double>() * 360.0 / property["priceBaseValue"].get<double>(), 1.0);
                buildingKeys.push_back(property["propertyName"].get<std::string>() + property["propertyIndex"].get<std::string>());
            }
            const json& house = lot["children"][0];
            EXPECT_EQ(house["components"][0]["type"], "BoxCollider") << name;
            EXPECT_LT(door.z, centre.z) << name << ": the door faces the sidewalk, toward -z";
        }
    }
    int pubs = 0;
    for (const Found& f : entrances) pubs += f.entrance == "Pub" ? 1 : 0;
    EXPECT_EQ(pubs, 1);
    EXPECT_GE(buildingKeys.size(), 1u);
    for (size_t i = 0; i < buildingKeys.size(); ++i)
        for (size_t j = i + 1; j < buildingKeys.size(); ++j) EXPECT_NE(buildingKeys[i], buildingKeys[j]) << "one saved key each";

    // On foot from the start to where the player stands in front of each door.
    std::string error;
    auto mesh = engine::NavMesh::LoadFile(std::string(SKYLINE_ASSETS_DIR "/templates/levels/GenericLevel.navmesh"), &error);
    ASSERT_TRUE(mesh) << error;
    const int handle = engine::NavMesh::AddNavMeshData(mesh);
    for (const Found& f : entrances) {
        SCOPED_TRACE(f.lot);
        const engine::Vector3 front = f.door + engine::Vector3(0, 0, -2.5f);
        engine::NavMeshPath path;
        ASSERT_TRUE(engine::NavMesh::CalculatePath(start, front, engine::NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete);
        ASSERT_FALSE(path.corners.empty());
        const engine::Vector3 end = path.corners.back();
        EXPECT_LT(std::hypot(end.x - front.x, end.z - front.z), 1.0f);
    }
    engine::NavMesh::RemoveNavMeshData(handle);
}

TEST(CityPlacesTest, OnlyThePubAndTheLotsOfBuildingsForSaleGetAHouse) {
    struct Case {
        const char* kind;
        bool house;
    };
    for (Case c : {Case{"Pub", true}, Case{"RentBuilding2", true}, Case{"RentBuilding1", false}, Case{"GunStore", false},
                   Case{"RentBuilding", false}, Case{"RentBuilding22", false}, Case{"", false}}) {
        SCOPED_TRACE(c.kind);
        const json built = citygen::LotContent(c.kind, 30, 30);
        EXPECT_EQ(!built.empty(), c.house);
        if (!c.house) continue;
        // The house 2 m inside the footprint, the entrance on its front.
        EXPECT_EQ(built[0]["scale"][0], 26.0);
        EXPECT_EQ(built[0]["scale"][2], 26.0);
        EXPECT_EQ(built[1]["position"][2], -13.0);
    }
}

}  // namespace
