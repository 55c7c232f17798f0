#include "engine/App.hpp"

#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ScriptDriver.hpp"
#include "engine/Time.hpp"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace engine::App {

static std::string& DefaultScene() {
    static std::string s = "GamePlay";
    return s;
}
void SetDefaultScene(const std::string& name) { DefaultScene() = name; }

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return (std::filesystem::path(xdg) / "skyline").string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (std::filesystem::path(home) / ".local" / "share" / "skyline").string();
    return (std::filesystem::temp_directory_path() / "skyline").string();
}

std::optional<int> Parse(int argc, char** argv, Options& o) {
    CLI::App app{"Skyline: an open-world action game"};
    app.add_flag("--headless", o.headless, "Run without a window, at a fixed step");
    long long frames = -1;
    double seconds = -1;
    app.add_option("--frames", frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    app.add_option("--seconds", seconds, "Stop after S seconds of game time")->check(CLI::NonNegativeNumber);
    app.add_option("--seed", o.seed, "Seed of the random generator");
    o.dataDir = DefaultDataDir();
    app.add_option("--data-dir", o.dataDir, "Where saved data lives")->capture_default_str();
    app.add_option("--scene", o.scene, "The first scene to load");
    app.add_option("--script", o.script, "Scripted input (JSON)")->check(CLI::ExistingFile);
    app.add_option("--report", o.report, "Write a JSON report at exit");
    app.add_option("--assets", o.assets, "The game's data folder")->check(CLI::ExistingDirectory);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (frames >= 0) o.frames = frames;
    if (seconds >= 0) o.seconds = seconds;
    return std::nullopt;
}

int Run(const Options& o) {
    Runtime& rt = Runtime::Get();
    RuntimeConfig cfg;
    cfg.headless = true;
    rt.Configure(cfg);
    Random::InitState(o.seed);
    if (!o.assets.empty()) Assets::SetRoot(o.assets);

    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    if (ec) Log::Error("cannot make the data directory " + o.dataDir + ": " + ec.message());
    // A second instance on the same saves would overwrite the first one's.
    if (!PrefStore::Global().LockDirectory(o.dataDir)) return 4;
    PrefStore::Global().Open((std::filesystem::path(o.dataDir) / "prefs.sqlite").string());

    if (!o.headless) Log::Info("no window front end in this build; running headless in real time");
    if (!o.script.empty() && !ScriptDriver::LoadFile(o.script)) return 2;

    std::string scene = o.scene.empty() ? DefaultScene() : o.scene;
    if (!SceneManager::LoadScene(scene)) return 2;

    // Unbounded runs keep real time; bounded headless runs go as fast as they can.
    bool paced = !o.frames && !o.seconds;
    auto next = std::chrono::steady_clock::now();
    auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(cfg.realStep));
    while (!rt.quitRequested()) {
        if (o.frames && static_cast<long long>(rt.time.frameCount) >= *o.frames) break;
        if (o.seconds && rt.time.time >= *o.seconds - 1e-9) break;
        rt.Frame();
        if (paced) {
            next += step;
            std::this_thread::sleep_until(next);
        }
    }
    PrefStore::Global().Flush();
    int code = 0;
    if (!o.report.empty() && !Report::Write(o.report)) code = 3;
    PrefStore::Global().Close();
    return code;
}

int Main(int argc, char** argv) {
    Options o;
    if (auto code = Parse(argc, argv, o)) return *code;
    return Run(o);
}

}  // namespace engine::App
