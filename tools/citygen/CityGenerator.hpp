#pragma once
// Writes the open-world city as level data: a grid of blocks between two-way roads with a
// ring road, buildings, a park with a lake, plazas and ramps, and the lane, walkway, parking
// and spawn data the game's systems read. The same seed and settings give the same file.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace citygen {

struct CitySettings {
    uint32_t seed = 1;
    int blocks = 8;              // per side; at least 4 (the park takes 2 x 2)
    double blockPitch = 120.0;   // road centre to road centre, metres
    double roadWidth = 18.0;     // two 3.5 m lanes a direction and a 2 m parking strip each side
    double sidewalkWidth = 4.0;
    double kerbHeight = 0.15;
    double minBuildingHeight = 4.0;
    double maxBuildingHeight = 60.0;
    int plazas = 2;
    int rentBuildings = 4;
    std::string levelName = "GenericLevel";
    // Asset path (below assets/) of the baked navigation mesh written beside the level.
    std::string navMeshPath = "templates/levels/GenericLevel.navmesh";
};

// Figures of one generated city, as the run report names them.
struct CityCounts {
    int blocks = 0;  // built blocks and plazas (the park takes four grid cells)
    int buildings = 0;
    int laneNodes = 0;
    int junctions = 0;
    int walkwayNodes = 0;
    int parkingSpots = 0;
    int helicopters = 0;
    int horses = 0;
    int tanks = 0;
};

// The settings of the shipped open-world level (assets/templates/levels/GenericLevel.json).
CitySettings ShippedSettings();

// The level template (one object tree). Throws std::invalid_argument for settings it cannot build.
nlohmann::ordered_json Generate(const CitySettings& settings, CityCounts* counts = nullptr);

// The city's scenery alone as a template named `name`: the road surfaces, the blocks, buildings
// and ramps, the park and the bounds of `level`, without its level controller, traffic, walkers,
// parking, spawn point or navigation. A story level stands its own people in it.
nlohmann::ordered_json Scenery(const nlohmann::ordered_json& level, const std::string& name);
// The scenery template's name: "CityScenery" for the shipped level, else the level's name and "Scenery".
std::string SceneryName(const CitySettings& settings);

// The level as written to disk: stable key order, one leaf object per line.
std::string Serialize(const nlohmann::ordered_json& level);

}  // namespace citygen
