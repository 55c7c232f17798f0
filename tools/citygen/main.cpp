// citygen: writes the open-world city level from a seed and a few settings.
//
//   citygen [--seed N] [--blocks N] [--out DIR] [--name NAME]
//
// The level goes to DIR/NAME.json (by default the shipped assets/templates/levels).
#include "CityGenerator.hpp"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    citygen::CitySettings s = citygen::ShippedSettings();
    std::string out = std::string(SKYLINE_ASSETS_DIR) + "/templates/levels";
    CLI::App app{"citygen: the open-world city as level data"};
    app.add_option("--seed", s.seed, "Seed of the city")->capture_default_str();
    app.add_option("--blocks", s.blocks, "Blocks per side (4..32)")->capture_default_str();
    app.add_option("--plazas", s.plazas, "Blocks left open as plazas")->capture_default_str();
    app.add_option("--out", out, "Folder the level is written to")->capture_default_str();
    app.add_option("--name", s.levelName, "Level template name")->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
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
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << citygen::Serialize(level);
        if (!f) {
            std::cerr << "citygen: cannot write " << tmp << "\n";
            return 3;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        std::cerr << "citygen: cannot write " << file << ": " << ec.message() << "\n";
        return 3;
    }
    std::cout << file.string() << ": blocks " << counts.blocks << ", buildings " << counts.buildings << ", lane nodes "
              << counts.laneNodes << ", junctions " << counts.junctions << ", walkway nodes " << counts.walkwayNodes
              << ", parking spots " << counts.parkingSpots << "\n";
    return 0;
}
