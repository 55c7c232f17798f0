// citygen: writes the open-world city level from a seed and a few settings, and bakes the
// walkers' navigation mesh beside it.
//
//   citygen [--seed N] [--blocks N] [--plazas N] [--out DIR] [--name NAME] [--no-navmesh]
//
// The level goes to DIR/NAME.json, its mesh to DIR/NAME.navmesh and its scenery alone (streets,
// blocks, buildings, park and bounds) to DIR/CityScenery.json (NAMEScenery.json for another name);
// by default into the shipped assets/templates/levels.
#include "CityGenerator.hpp"
#include "CityNavMesh.hpp"

#include <CLI/CLI.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace {
// Written whole or not at all.
bool WriteFile(const fs::path& file, const char* data, size_t size) {
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(data, static_cast<std::streamsize>(size));
        if (!f) return false;
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}
}  // namespace

int main(int argc, char** argv) {
    citygen::CitySettings s = citygen::ShippedSettings();
    std::string out = std::string(SKYLINE_ASSETS_DIR "/templates/levels");
    bool noNavMesh = false;
    CLI::App app{"citygen: the open-world city as level data"};
    app.add_option("--seed", s.seed, "Seed of the city")->capture_default_str();
    app.add_option("--blocks", s.blocks, "Blocks per side (4..32)")->capture_default_str();
    app.add_option("--plazas", s.plazas, "Blocks left open as plazas")->capture_default_str();
    app.add_option("--out", out, "Folder the level is written to")->capture_default_str();
    app.add_option("--name", s.levelName, "Level template name")->capture_default_str();
    app.add_flag("--no-navmesh", noNavMesh, "Write the level only");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (s.levelName != "GenericLevel") s.navMeshPath = "templates/levels/" + s.levelName + ".navmesh";

    citygen::CityCounts counts;
    nlohmann::ordered_json level;
    try {
        level = citygen::Generate(s, &counts);
    } catch (const std::exception& e) {
        std::cerr << "citygen: " << e.what() << "\n";
        return 2;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    fs::path file = fs::path(out) / (s.levelName + ".json");
    std::string text = citygen::Serialize(level);
    if (!WriteFile(file, text.data(), text.size())) {
        std::cerr << "citygen: cannot write " << file << "\n";
        return 3;
    }
    std::cout << file.string() << ": blocks " << counts.blocks << ", buildings " << counts.buildings << ", lane nodes "
              << counts.laneNodes << ", junctions " << counts.junctions << ", walkway nodes " << counts.walkwayNodes
              << ", parking spots " << counts.parkingSpots << ", helicopters " << counts.helicopters << ", horses "
              << counts.horses << ", tanks " << counts.tanks << "\n";
    // The same streets without the city's life, for the story levels that play in them.
    const std::string sceneryName = citygen::SceneryName(s);
    fs::path sceneryFile = fs::path(out) / (sceneryName + ".json");
    std::string scenery = citygen::Serialize(citygen::Scenery(level, sceneryName));
    if (!WriteFile(sceneryFile, scenery.data(), scenery.size())) {
        std::cerr << "citygen: cannot write " << sceneryFile << "\n";
        return 3;
    }
    std::cout << sceneryFile.string() << ": the scenery alone\n";
    if (noNavMesh) return 0;

    auto t0 = std::chrono::steady_clock::now();
    std::string error;
    std::vector<uint8_t> mesh = citygen::BakeNavMesh(level, &error);
    if (mesh.empty()) {
        std::cerr << "citygen: navigation mesh: " << error << "\n";
        return 4;
    }
    fs::path meshFile = fs::path(out) / (s.levelName + ".navmesh");
    if (!WriteFile(meshFile, reinterpret_cast<const char*>(mesh.data()), mesh.size())) {
        std::cerr << "citygen: cannot write " << meshFile << "\n";
        return 3;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cout << meshFile.string() << ": " << mesh.size() << " bytes, baked in " << secs << " s\n";
    return 0;
}
