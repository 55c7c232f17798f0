#pragma once
// The executable's command line and run loop (headless for now).
#include <cstdint>
#include <optional>
#include <string>

namespace engine::App {

struct Options {
    bool headless = false;
    std::optional<long long> frames;
    std::optional<double> seconds;  // game time
    uint64_t seed = 1;
    std::string dataDir;
    std::string scene;
    std::string script;
    std::string report;
    std::string assets;
};

// The data directory: $XDG_DATA_HOME/skyline, else ~/.local/share/skyline.
std::string DefaultDataDir();
// Parses the command line; returns an exit code when the program should stop at once.
std::optional<int> Parse(int argc, char** argv, Options& out);
// Sets up the engine from the options, runs until the limit or a quit, writes the report.
int Run(const Options& options);
int Main(int argc, char** argv);

// The first scene when none is named on the command line; game code may change it.
void SetDefaultScene(const std::string& name);

}  // namespace engine::App
