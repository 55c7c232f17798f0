// coursegen: writes the stunt and racing levels (StuntLevel1..20, RacingLevel1..20).
//
//   coursegen [--out DIR]
//
// By default into the shipped assets/templates/levels.
#include "CityGenerator.hpp"
#include "CourseGenerator.hpp"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::string out = std::string(SKYLINE_ASSETS_DIR "/templates/levels");
    CLI::App app{"coursegen: the stunt and racing levels as level data"};
    app.add_option("--out", out, "Folder the levels are written to")->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help arrives as a ParseError too; exit prints the text and returns the
        // matching code, 0 for help.
        return app.exit(e);
    }
    std::error_code ec;
    // The error code is not looked at: an existing folder is no error, and one that could not be
    // made shows when the first file fails to open.
    fs::create_directories(out, ec);
    for (citygen::CourseKind kind : {citygen::CourseKind::Stunt, citygen::CourseKind::Racing})
        for (int n = 1; n <= citygen::kShippedCourses; ++n) {
            citygen::CourseCounts counts;
            const std::string text = citygen::Serialize(citygen::GenerateCourse(kind, n, &counts));
            const fs::path file = fs::path(out) / (citygen::CourseName(kind, n) + ".json");
            // Binary mode keeps the line ends the same on each platform.
            std::ofstream f(file, std::ios::binary | std::ios::trunc);
            f << text;
            // Catches a failed open as well, since writing to an unopened stream leaves it failed.
            // Levels already written stay in place.
            if (!f) {
                std::cerr << "coursegen: cannot write " << file << "\n";
                return 3;
            }
            std::cout << file.string() << ": checkpoints " << counts.checkpoints << ", roofs " << counts.roofs
                      << ", death zones " << counts.deathZones << ", racers " << counts.racers << "\n";
        }
    return 0;
}
