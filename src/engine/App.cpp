#include "engine/App.hpp"

#include "engine/Assets.hpp"
#include "engine/FrontEnd.hpp"
#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Analytics.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ScriptDriver.hpp"
#include "engine/Time.hpp"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>
#include <thread>

namespace engine::App {

namespace fs = std::filesystem;

static std::string& Version() {
    static std::string v = "unknown";
    return v;
}

static std::string& DefaultScene() {
    static std::string s = "GamePlay";
    return s;
}
void SetDefaultScene(const std::string& name) { DefaultScene() = name; }

static std::vector<std::pair<std::string, std::string>>& ExpectedFolders() {
    static std::vector<std::pair<std::string, std::string>> folders;
    return folders;
}
void ExpectDataFolder(const std::string& folder, const std::string& without) {
    ExpectedFolders().emplace_back(folder, without);
}

static FrontEndFactory& Factory() {
    static FrontEndFactory f;
    return f;
}
void SetFrontEndFactory(FrontEndFactory factory) { Factory() = std::move(factory); }

namespace {
// SIGINT or SIGTERM ends the run at the next frame like the game's own exit. The same stop sent
// again within the grace is the same request (GNU timeout signals the process, then its group);
// a signal after the grace kills at once.
volatile std::sig_atomic_t gSignal = 0;
timespec gFirstSignalAt{};  // written by the handler before gSignal, read only by it
constexpr long long kRepeatGraceMs = 2000;

extern "C" void OnStopSignal(int sig) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!gSignal) {
        gFirstSignalAt = now;
        gSignal = sig;
        return;
    }
    const long long ms =
        (now.tv_sec - gFirstSignalAt.tv_sec) * 1000LL + (now.tv_nsec - gFirstSignalAt.tv_nsec) / 1000000;
    if (ms < kRepeatGraceMs) return;
    // Blocked while this handler runs: delivered with the default action as it returns.
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

struct StopSignals {
    struct sigaction oldInt{}, oldTerm{};
    StopSignals() {
        gSignal = 0;
        struct sigaction sa{};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        // One handler at a time, so the first signal's time is whole before another looks at it.
        sigaddset(&sa.sa_mask, SIGINT);
        sigaddset(&sa.sa_mask, SIGTERM);
        sa.sa_flags = 0;
        sigaction(SIGINT, &sa, &oldInt);
        sigaction(SIGTERM, &sa, &oldTerm);
    }
    ~StopSignals() {
        // After a stop the process is on its way out: its repeat must not kill it at the last moment.
        if (gSignal) return;
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
    }
};

const char* SignalName(int sig) { return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "signal"; }

bool ParseSize(const std::string& text, int& w, int& h) {
    int a = 0, b = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (a < 1 || b < 1 || a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}
}  // namespace

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return (std::filesystem::path(xdg) / "skyline").string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (std::filesystem::path(home) / ".local" / "share" / "skyline").string();
    return (std::filesystem::temp_directory_path() / "skyline").string();
}

void SetVersion(const std::string& version) { Version() = version; }
const std::string& GetVersion() { return Version(); }

std::string FindAssets(const std::string& requested, std::string& looked) {
    std::vector<fs::path> places;
    if (!requested.empty()) {
        places.push_back(requested);
    } else {
        std::error_code ec;
        const fs::path exe = fs::canonical("/proc/self/exe", ec);
        if (!ec) places.push_back(exe.parent_path().parent_path() / "share" / "skyline" / "assets");
        places.push_back(SKYLINE_ASSETS_DIR);
        // An installed binary (in a bin folder) whose data is gone: the source tree's data may
        // be another version's, so the run says which it took.
        if (!ec && exe.parent_path().filename() == "bin" && !fs::is_directory(places[0] / "scenes", ec) &&
            fs::is_directory(places[1] / "scenes", ec))
            Log::Warning("no game data beside the installed game in " + places[0].string() + ": using the source tree's, " +
                         places[1].string());
    }
    looked.clear();
    for (const fs::path& p : places) {
        std::error_code ec;
        if (fs::is_directory(p / "scenes", ec)) return p.string();
        looked += (looked.empty() ? "" : ", ") + p.string();
    }
    return {};
}

namespace {

constexpr const char* kExitCodes =
    "Exit codes:\n"
    "  0  the run ended (its time or frame limit, or the game quit)\n"
    "  1  the command line is wrong\n"
    "  2  the game could not start: no game data, a data directory that cannot be written,\n"
    "     a scene or a script that cannot be used, a window whose module cannot be loaded\n"
    "  3  a script step found nothing to act on\n"
    "  4  another run of the game holds the data directory\n"
    "  5  the report, or a screenshot asked for, could not be written\n"
    "  6  the saved data could not be written (a full disk, no permission): this run's changes are lost";

// A whole number of 0 or more, all of the text.
template <class T>
bool ParseWhole(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= 0;
}

bool ParseSeconds(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out) && out >= 0;
}

// The help as a person reads it: each option with the word for its value, its default in its
// description; no type tags, no "Excludes:" lists (the text says what goes together).
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* opt) const override {
        if (opt->get_type_size() == 0) return {};
        // A validator adds its own tag after a colon ("FILE:FILE"); the word alone reads better.
        std::string type = opt->get_type_name();
        type = type.substr(0, type.find(':'));
        return " " + type;
    }
    std::string make_option_desc(const CLI::Option* opt) const override {
        const std::string& fallback = opt->get_default_str();
        return opt->get_description() + (fallback.empty() ? "" : " (default " + fallback + ")");
    }
};

// The command line's own mistake: one line, exit code 1.
std::optional<int> Refuse(const std::string& message) {
    std::fprintf(stderr, "skyline: %s (see --help)\n", message.c_str());
    return kExitCommandLine;
}

}  // namespace

std::optional<int> Parse(int argc, char** argv, Options& o) {
    CLI::App app{"Skyline: an open-world action game"};
    app.formatter(std::make_shared<HelpFormatter>());
    app.get_formatter()->column_width(34);
    app.footer(kExitCodes);
    app.set_help_flag("-h,--help", "Print this help and stop");
    app.set_version_flag("--version", "skyline " + Version(), "Print the version and stop");
    app.add_flag("--headless", o.headless, "Run without a window, at a fixed step (1/60 s unless --step)");
    std::string frames, seconds, seed, step;
    app.add_option("--step", step, "Seconds of one frame when stepping at a fixed rate (headless, screenshots; default 1/60)")
        ->type_name("S");
    app.add_option("--frames", frames, "Stop after N frames (a whole number of 0 or more)")->type_name("N");
    app.add_option("--seconds", seconds, "Stop after S seconds of game time (0 or more; paused frames count as real time)")
        ->type_name("S");
    app.add_option("--seed", seed, "Seed of the random generator (a whole number of 0 or more)")->type_name("N");
    o.dataDir = DefaultDataDir();
    app.add_option("--data-dir", o.dataDir, "Where saved data lives")->capture_default_str()->type_name("DIR");
    app.add_option("--scene", o.scene, "The first scene to load (default " + DefaultScene() + ")")->type_name("NAME");
    app.add_option("--script", o.script, "Scripted input (JSON)")->check(CLI::ExistingFile)->type_name("FILE");
    app.add_option("--report", o.report, "Write a JSON report at exit")->type_name("FILE");
    app.add_option("--assets", o.assets, "The game's data folder")->check(CLI::ExistingDirectory)->type_name("DIR");
    app.add_option("--log-level", o.logLevel, "Lowest level logged: debug, info, warning, error or off")
        ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}))
        ->capture_default_str()
        ->type_name("LEVEL");
    std::string window;
    app.add_option("--window", window, "Window size in pixels (default 1280x720)")
        ->check(CLI::Validator(
            [](std::string& v) {
                int w, h;
                return ParseSize(v, w, h) ? std::string() : "expected WIDTHxHEIGHT in pixels, e.g. 1280x720";
            },
            ""))
        ->type_name("WxH");
    app.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
    app.add_option("--screenshot", o.screenshot,
                   "Write a PNG of the last frame drawn (with --frames N; needs a window, not --headless)")
        ->excludes("--headless")
        ->type_name("FILE");
    std::vector<std::string> every;
    app.add_option("--screenshot-every", every,
                   "Write a numbered PNG (00000.png, ...) into DIR every SECONDS of the run (needs a window)")
        ->expected(2)
        ->type_name("SECONDS DIR")
        ->excludes("--headless");
    std::vector<std::string> drawFrames;
    app.add_option("--draw-frames", drawFrames,
                   "Step at the fixed rate and draw only frames FIRST to LAST (repeatable; needs a window); "
                   "the report's \"frames drawn\" says how fast they were drawn")
        ->type_name("FIRST-LAST")
        ->excludes("--headless");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? kExitOk : kExitCommandLine;
    }
    if (!frames.empty()) {
        long long n = 0;
        if (!ParseWhole(frames, n)) return Refuse("--frames: expected a whole number of 0 or more, got \"" + frames + "\"");
        o.frames = n;
    }
    if (!seconds.empty()) {
        double s = 0;
        if (!ParseSeconds(seconds, s))
            return Refuse("--seconds: expected a number of seconds of 0 or more, got \"" + seconds + "\"");
        o.seconds = s;
    }
    if (!step.empty()) {
        double st = 0;
        if (!ParseSeconds(step, st) || st < 0.001 || st > 0.25)
            return Refuse("--step: expected seconds between 0.001 and 0.25, got \"" + step + "\"");
        o.step = st;
    }
    if (!seed.empty() && !ParseWhole(seed, o.seed))
        return Refuse("--seed: expected a whole number of 0 or more, got \"" + seed + "\"");
    if (!window.empty()) ParseSize(window, o.windowWidth, o.windowHeight);
    if (!every.empty()) {
        if (!ParseSeconds(every[0], o.screenshotEvery) || o.screenshotEvery <= 0)
            return Refuse("--screenshot-every: expected a number of seconds above 0, got \"" + every[0] + "\"");
        if (every[1].empty()) return Refuse("--screenshot-every: expected a folder after the seconds");
        o.screenshotDir = every[1];
    }
    for (const std::string& range : drawFrames) {
        const size_t dash = range.find('-');
        long long first = 0, last = 0;
        if (dash == std::string::npos || !ParseWhole(range.substr(0, dash), first) ||
            !ParseWhole(range.substr(dash + 1), last) || last < first)
            return Refuse("--draw-frames: expected FIRST-LAST, two frame numbers with FIRST no later than LAST, got \"" +
                          range + "\"");
        o.drawFrames.emplace_back(first, last);
    }
    return std::nullopt;
}

namespace {

// The log of this run beside stderr, in the data directory it holds: one log per data
// directory, so runs on other directories keep theirs. A run without one still plays.
void OpenRunLog(const std::string& dataDir) {
    const std::string path = (fs::path(dataDir) / "last-run.log").string();
    if (!Log::OpenFile(path)) Log::Warning("no log file of this run: cannot write " + path);
}

// Whether two paths name one file (either may not exist yet).
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    const fs::path pa = fs::weakly_canonical(fs::absolute(a), ea), pb = fs::weakly_canonical(fs::absolute(b), eb);
    return !ea && !eb && pa == pb;
}

// Nothing is played into a folder that cannot keep it: made, a folder, writable.
std::string CheckDataDir(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot make the data directory " + dir + ": " + ec.message();
    if (!fs::is_directory(dir, ec)) return "the data directory " + dir + " is not a directory";
    const fs::path probe = fs::path(dir) / (".write-test-" + std::to_string(::getpid()));
    {
        std::ofstream out(probe, std::ios::trunc);
        if (!out || !(out << "x") || !out.flush()) {
            fs::remove(probe, ec);
            return "the data directory " + dir + " cannot be written";
        }
    }
    fs::remove(probe, ec);
    return {};
}

// The names of the scenes there are, for a message.
std::string SceneList() {
    std::string list;
    for (const auto& [name, path] : Assets::IndexFolder("scenes")) list += (list.empty() ? "" : ", ") + name;
    return list.empty() ? "none" : list;
}

// Why the scene cannot be built; empty when it can. A broken file says only its parse error.
std::string CheckScene(const std::string& name) {
    const auto scenes = Assets::IndexFolder("scenes");
    auto it = scenes.find(name);
    if (it == scenes.end())
        return "no scene named " + name + " in " + (fs::path(Assets::Root()) / "scenes").string() +
               " (scenes there: " + SceneList() + ")";
    // Parsed once: the scene loader takes the same parse.
    std::string error;
    if (!Assets::CachedJsonFile(it->second, error)) return error;
    return {};
}

// The analytics queue lives beside the saves; its collectors come from the settings file
// data/settings/Analytics.json and from the command line (already added by then).
void StartAnalytics(const std::string& dataDir) {
    Analytics::Settings s = Analytics::Current();
    const fs::path file = fs::path(Assets::Root()) / "data" / "settings" / "Analytics.json";
    std::error_code ec;
    if (fs::exists(file, ec)) {
        if (auto j = Assets::ReadJsonFile(file.string()); j && j->is_object()) {
            auto number = [&](const char* key, auto& into, double least) {
                if (!j->contains(key)) return;
                const Json& v = (*j)[key];
                if (v.is_number() && v.get<double>() >= least) into = static_cast<std::decay_t<decltype(into)>>(v.get<double>());
                else Log::Error(file.string() + ": \"" + key + "\" must be a number of at least " + std::to_string(least));
            };
            number("batchSize", s.batchSize, 1);
            number("sendInterval", s.sendInterval, 0.1);
            number("timeoutSeconds", s.timeoutSeconds, 0.1);
            number("maxBackoff", s.maxBackoff, 1);
            if (j->contains("collectors")) {
                const Json& list = (*j)["collectors"];
                if (!list.is_array()) Log::Error(file.string() + ": \"collectors\" must be a list of addresses");
                else
                    for (const Json& c : list)
                        if (c.is_string()) s.collectors.push_back(c.get<std::string>());
            }
        }
    }
    Analytics::Configure(s);
    Analytics::Open((fs::path(dataDir) / "analytics.sqlite").string());
}

}  // namespace

int Run(const Options& o) {
    Log::SetLevel(o.logLevel);
    // A run that cannot start says why, in the log and in the report.
    auto fail = [&](int code, const std::string& message, bool logged = false) {
        if (!logged) Log::Error(message);
        Report::SetError(message);
        // The data directory is another run's: its report path is left to it.
        const bool holders = code == kExitDataInUse && !PrefStore::Global().LockHolderReport().empty() &&
                             SameFile(o.report, PrefStore::Global().LockHolderReport());
        if (!o.report.empty() && !holders) Report::Write(o.report);
        if (holders) Log::Info("no report written: " + o.report + " is the running game's report");
        if (PrefStore::Global().IsOpen()) PrefStore::Global().Close();
        Log::CloseFile();
        return code;
    };

    Runtime& rt = Runtime::Get();
    RuntimeConfig cfg;
    cfg.headless = o.headless;
    cfg.realStep = o.step;
    rt.Configure(cfg);
    StopSignals signals;
    Random::InitState(o.seed);

    // The data directory first: the log of the run lives there, once this run holds it.
    if (std::string why = CheckDataDir(o.dataDir); !why.empty()) return fail(kExitCannotStart, why);
    // A second instance on the same saves would overwrite the first one's (and its log).
    std::string reportPath;
    if (!o.report.empty()) {
        std::error_code ec;
        reportPath = fs::weakly_canonical(fs::absolute(o.report), ec).string();
    }
    if (!PrefStore::Global().LockDirectory(o.dataDir, reportPath))
        return fail(kExitDataInUse, "another run of the game holds the data directory " + o.dataDir, true);
    OpenRunLog(o.dataDir);

    std::string looked;
    const std::string assets = FindAssets(o.assets, looked);
    if (assets.empty()) return fail(kExitCannotStart, "no game data (a folder with scenes) in " + looked);
    Assets::SetRoot(assets);
    for (const auto& [folder, without] : ExpectedFolders()) {
        std::error_code ec;
        if (!fs::is_directory(fs::path(assets) / folder, ec))
            Log::Warning("the game data " + assets + " has no " + folder + " folder: " + without);
    }
    const std::string store = (fs::path(o.dataDir) / "prefs.sqlite").string();
    if (!PrefStore::Global().Open(store)) return fail(kExitCannotStart, "cannot open the saved data " + store);
    StartAnalytics(o.dataDir);

    std::unique_ptr<FrontEnd> frontEnd;
    if (!o.headless) {
        std::string why;
        if (Factory()) frontEnd = Factory()(o, why);
        if (!why.empty()) return fail(kExitCannotStart, why);
        if (!frontEnd && !Factory()) Log::Info("no window front end in this build: running headless in real time");
    }
    if (!o.screenshot.empty() && !frontEnd) Log::Error("no window, so no screenshot: " + o.screenshot);
    const bool filming = o.screenshotEvery > 0;
    if (filming) {
        std::error_code ec;
        fs::create_directories(o.screenshotDir, ec);
        if (ec || !fs::is_directory(o.screenshotDir, ec))
            return fail(kExitCannotStart, "cannot make the screenshot folder " + o.screenshotDir);
        if (!frontEnd) Log::Error("no window, so no screenshots into " + o.screenshotDir);
    }
    if (!o.script.empty()) {
        if (!ScriptDriver::LoadFile(o.script)) return fail(kExitCannotStart, "the script " + o.script + " cannot be used", true);
        // Saved keys the script asks for, before anything reads them.
        ScriptDriver::ApplyPrefs();
    }

    const std::string scene = o.scene.empty() ? DefaultScene() : o.scene;
    if (std::string why = CheckScene(scene); !why.empty()) return fail(kExitCannotStart, why);
    if (!SceneManager::LoadScene(scene)) return fail(kExitCannotStart, "the scene " + scene + " cannot be loaded", true);

    // Unbounded runs keep real time; bounded headless runs go as fast as they can. A window
    // measures its frames, except for screenshots, which step like headless so they are the same every run.
    const bool pictures = !o.screenshot.empty() || filming;
    const bool someFrames = !o.drawFrames.empty();
    auto drawn = [&](long long frame) {
        for (const auto& [first, last] : o.drawFrames)
            if (frame >= first && frame <= last) return true;
        return false;
    };
    long long framesDrawn = 0;
    double secondsDrawing = 0;
    bool paced = !o.frames && !o.seconds;
    bool fixedStep = !frontEnd || pictures || someFrames;
    // Stepped runs take what background work hands over on fixed frames, so a seed replays them.
    MainThreadQueue::SetLockstep(fixedStep);
    bool filmFailed = filming && !frontEnd;
    long long shots = 0;
    auto next = std::chrono::steady_clock::now();
    auto last = next;
    auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(cfg.realStep));
    bool windowClosed = false;
    // Frames while game time stands still (time scale 0: the consent screen, the pause menu)
    // count for --seconds by their real step, so that a bounded run always ends.
    double pausedSeconds = 0;
    while (!rt.quitRequested() && !gSignal) {
        if (o.frames && static_cast<long long>(rt.time.frameCount) >= *o.frames) break;
        if (o.seconds && rt.time.time + pausedSeconds >= *o.seconds - 1e-9) break;
        if (frontEnd && !frontEnd->PollEvents()) {
            windowClosed = true;
            break;
        }
        const bool drawThis = frontEnd && someFrames && drawn(static_cast<long long>(rt.time.frameCount));
        // Only a measured frame reads the clock: other runs' frames cost nothing more.
        const auto frameStart = drawThis ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        if (fixedStep) {
            rt.Frame();
        } else {
            auto now = std::chrono::steady_clock::now();
            rt.Frame(rt.time.frameCount == 0 ? cfg.realStep : std::chrono::duration<double>(now - last).count());
            last = now;
        }
        if (rt.time.deltaTime == 0.f && rt.time.timeScale == 0.f) pausedSeconds += rt.time.unscaledDeltaTime;
        if (frontEnd) {
            // The first picture after the first frame, then one each period of the run's clock.
            const bool shotDue = filming && !filmFailed && rt.time.realtime >= shots * o.screenshotEvery - 1e-9;
            // A filming run draws only the frames it keeps (drawing changes nothing of what is
            // played), so a long run of pictures takes little more than the run itself.
            if (someFrames) {
                // Timed whole, the game's frame and its drawing, as a player's frame would be.
                if (drawThis) {
                    frontEnd->Present(false);
                    ++framesDrawn;
                    secondsDrawing += std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
                }
            } else if (!filming || shotDue) {
                frontEnd->Present(paced && !pictures);
            }
            if (shotDue) {
                char name[32];
                std::snprintf(name, sizeof name, "%05lld.png", shots);
                if (frontEnd->SaveScreenshot((fs::path(o.screenshotDir) / name).string())) {
                    Report::Note("screenshot saved", {{"file", name}, {"index", shots}});
                    ++shots;
                } else {
                    Log::Error("no more screenshots of this run");
                    filmFailed = true;
                }
            }
        } else if (paced) {
            next += step;
            std::this_thread::sleep_until(next);
        }
    }
    if (someFrames)
        Report::Note("frames drawn", {{"frames", framesDrawn},
                                      {"seconds", secondsDrawing},
                                      {"fps", secondsDrawing > 0 ? framesDrawn / secondsDrawing : 0.0}});
    PrefStore::Global().Flush();
    int code = kExitOk;
    // A script that acted on nothing is a broken script, never a green run.
    if (const int missed = ScriptDriver::FailedSteps(); missed > 0) {
        Log::Error("script: " + std::to_string(missed) + " step(s) found nothing to act on");
        code = kExitScriptMissed;
    }
    // The last flush is the last chance: what it could not write is lost with the run.
    if (PrefStore::Global().HasUnsavedChanges()) {
        Log::Warning("the saved data could not be written to " + PrefStore::Global().Path() +
                     "; this run's changes are lost");
        Report::Note("save failed", {{"file", PrefStore::Global().Path()}});
        code = kExitSaveFailed;
    }
    if (gSignal) Report::Note("run ended", {{"by", "signal"}, {"signal", SignalName(gSignal)}});
    if (windowClosed) Report::Note("run ended", {{"by", "window closed"}});
    if (rt.quitRequested() && !gSignal) Report::Note("run ended", {{"by", "quit"}});
    if (!o.report.empty() && !Report::Write(o.report)) code = kExitReportFailed;
    if (!o.screenshot.empty() && (!frontEnd || !frontEnd->SaveScreenshot(o.screenshot))) code = kExitReportFailed;
    if (filmFailed) code = kExitReportFailed;
    PrefStore::Global().Close();
    Analytics::SendBeforeExit(2);
    Analytics::Close();
    // Free the scene and its suspended routines: nothing may be left behind at exit. The
    // store is closed, so what OnDestroy writes now stays out of the saves, as before.
    Runtime::Get().Reset();
    MainThreadQueue::SetLockstep(false);
    Log::CloseFile();
    return code;
}

int Main(int argc, char** argv) {
    Options o;
    if (auto code = Parse(argc, argv, o)) return *code;
    return Run(o);
}

}  // namespace engine::App
