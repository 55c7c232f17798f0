#pragma once
// The executable's command line and run loop, headless or through a front end (the window).
#include "engine/FrontEnd.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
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
    std::string logLevel = "info";
    // The window: its size, full screen, and a PNG of the last frame written at the end.
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    std::string screenshot;
    // A picture every `screenshotEvery` seconds of the run (real time, at the fixed step), numbered
    // 00000.png, 00001.png... in `screenshotDir`; 0 for none.
    double screenshotEvery = 0;
    std::string screenshotDir;
    // Frames drawn, as first-last ranges of frame numbers (the run steps at the fixed rate and draws
    // only these; the report says how fast they were drawn); empty for every frame.
    std::vector<std::pair<long long, long long>> drawFrames;
    // Seconds of one frame in runs that step at a fixed rate (headless, pictures): 1/30 plays
    // the game as a 30 fps device would see it.
    double step = 1.0 / 60.0;
};

// Exit codes of the executable (also listed by --help and in the README).
enum ExitCode : int {
    kExitOk = 0,             // the run ended: its limit, or the game quit
    kExitCommandLine = 1,    // the command line is wrong
    kExitCannotStart = 2,    // no game data, an unwritable data directory, a scene or script that cannot be used, no window module
    kExitScriptMissed = 3,   // a script step found nothing to act on
    kExitDataInUse = 4,      // another run holds the data directory
    kExitReportFailed = 5,   // the report (or a screenshot asked for) could not be written
    kExitSaveFailed = 6,     // the saved data could not be written at the end (a full disk): changes lost
};

// The data directory: $XDG_DATA_HOME/skyline, else ~/.local/share/skyline.
std::string DefaultDataDir();
// The game's data folder: `requested` when given, else share/skyline/assets beside the
// installed binary's folder (<prefix>/bin/skyline), else the source tree the build came from.
// Empty when none of them holds scenes; `looked` lists the places tried.
std::string FindAssets(const std::string& requested, std::string& looked);
// Parses the command line; returns an exit code when the program should stop at once.
std::optional<int> Parse(int argc, char** argv, Options& out);
// Sets up the engine from the options, runs until the limit or a quit, writes the report.
int Run(const Options& options);
int Main(int argc, char** argv);

// Makes the window for runs without --headless; null when none can be had (it says why), and the
// run goes on headless in real time. Null with `error` set when the game cannot show a window it
// should (its window module is missing): the run stops with that error.
using FrontEndFactory = std::function<std::unique_ptr<FrontEnd>(const Options&, std::string& error)>;
void SetFrontEndFactory(FrontEndFactory factory);

// The first scene when none is named on the command line; game code may change it.
void SetDefaultScene(const std::string& name);
// A folder of the game's data (relative to it) that every run should find. Without it the run
// still starts, with one warning that says what goes missing (`without`).
void ExpectDataFolder(const std::string& folder, const std::string& without);
// The version --version prints (the build sets it).
void SetVersion(const std::string& version);
const std::string& GetVersion();

}  // namespace engine::App
