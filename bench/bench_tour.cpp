// The tours played headless by the real executable from a fresh store, as their tests play them:
// game seconds per wall second and the run's peak memory (the child's maximum resident set from
// wait4's rusage), at the top device tier and beside it at the lowest tier (--device-memory 2048:
// its population caps). The first tour is tools/scripts/tour.json; the second is
// tools/scripts/tour2.json against the local ad service and a local time service on 127.0.0.1,
// followed by its visit an hour later on the same store (tools/scripts/tour2-rent.json), the two
// launches counted as one. Then the window's frames per second at 1280x720 over the first tour's
// city stages (on foot, flying, climbing, the gunfight): the tour played again in a window on a
// private Xvfb, stepped at the fixed rate so it plays the headless run's frames, drawing only the
// ten seconds after each stage's event in the headless run (--draw-frames).
//
//   build/release/bench/bench_tour [runs]
#include "AdServer.hpp"
#include "XvfbDisplay.hpp"

#include "engine/Json.hpp"

#include <httplib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The buildings' clock of the second tour (a fixed morning) and of its visit an hour later.
constexpr long long kTourClock = 1798365600;

struct Figures {
    double gameSeconds = 0, wallSeconds = 0;
    long peakKiB = 0;
    int failedSteps = 0;
    bool ok = false;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One launch on the store in `dir`: the executable's own figures and what the kernel counted.
Figures Launch(const fs::path& dir, const std::vector<std::string>& options,
               const std::vector<std::pair<std::string, std::string>>& env, const std::string& reportName,
               bool headless = true) {
    fs::create_directories(dir / "data");
    const std::string report = (dir / reportName).string();
    std::vector<std::string> args = {SKYLINE_EXE, "--scene", "Start", "--seed", "12", "--data-dir",
                                     (dir / "data").string(), "--report", report, "--log-level", "error"};
    if (headless) args.insert(args.begin() + 1, "--headless");
    args.insert(args.end(), options.begin(), options.end());
    Figures f;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(SKYLINE_EXE, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return f;
    f.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    f.peakKiB = usage.ru_maxrss;
    const engine::Json r = engine::Json::parse(ReadText(report), nullptr, false);
    // A script step that found nothing to act on ends the run with its own exit code: the run
    // still played to its end, so it is timed, and the count is printed beside it.
    const bool exited = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
    f.ok = exited && r.is_object() && r.contains("gameTime");
    if (f.ok) {
        f.gameSeconds = r["gameTime"].get<double>();
        f.failedSteps = r.value("scriptFailedSteps", 0);
    }
    return f;
}

Figures FirstTour(const fs::path& dir, const std::string& memory) {
    fs::remove_all(dir);
    return Launch(dir,
                  {"--device-memory", memory, "--frames", "36000", "--script",
                   std::string(SKYLINE_SOURCE_DIR "/tools/scripts/tour.json")},
                  {}, "r.json");
}

// The local services the second tour meets, for as long as the benchmark runs.
struct Services {
    adservice::AdServer ads;
    httplib::Server clock;
    std::thread serving;
    std::string clockUrl, opener;
    explicit Services(const fs::path& dir) : ads((dir / "ads").string()) {}
    ~Services() {
        clock.stop();
        if (serving.joinable()) serving.join();
        ads.Stop();
    }
    // The ad service's own content with the timed in-play ads and the vehicle-pickup ads off (so
    // the interstitials come only where the script meets them), a fixed morning from the clock.
    bool Start(const fs::path& dir) {
        std::string switches = ReadText(dir / "ads" / "adswitches.json");
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"ShowInGameAds\": true", "\"ShowInGameAds\": false"},
                                       {"\"DoShowAdsOnVehiclePickup\": true", "\"DoShowAdsOnVehiclePickup\": false"}}) {
            const size_t at = switches.find(from);
            if (at == std::string::npos) return false;
            switches.replace(at, from.size(), to);
        }
        std::ofstream(dir / "ads" / "adswitches.json") << switches;
        if (!ads.Reload() || !ads.Start("127.0.0.1", 0)) return false;
        clock.Get("/time", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"currentDateTime": "2026-12-27T10:00:00+00:00"})", "application/json");
        });
        const int port = clock.bind_to_any_port("127.0.0.1");
        if (port <= 0) return false;
        serving = std::thread([this] { clock.listen_after_bind(); });
        clockUrl = "http://127.0.0.1:" + std::to_string(port) + "/time";
        opener = (dir / "opener.sh").string();
        std::ofstream(opener) << "#!/bin/sh\n";
        fs::permissions(opener, fs::perms::owner_all);
        return true;
    }
};

// The second tour and its visit an hour later, on one fresh store: the two launches' game and wall
// seconds added up, the higher of their peaks.
Figures SecondTour(const fs::path& dir, const std::string& memory, const Services& services) {
    fs::remove_all(dir);
    auto env = [&](long long clock) {
        return std::vector<std::pair<std::string, std::string>>{{"SKYLINE_REACHABILITY", "lan"},
                                                                {"SKYLINE_WORLD_CLOCK_URL", services.clockUrl},
                                                                {"SKYLINE_LINK_OPENER", services.opener},
                                                                {"SKYLINE_RENT_CLOCK", std::to_string(clock)}};
    };
    const Figures tour = Launch(dir,
                                {"--device-memory", memory, "--frames", "51000", "--ad-service",
                                 services.ads.address(), "--script",
                                 std::string(SKYLINE_SOURCE_DIR "/tools/scripts/tour2.json")},
                                env(kTourClock), "r.json");
    if (!tour.ok) return tour;
    const Figures visit = Launch(dir,
                                 {"--device-memory", memory, "--frames", "14400", "--script",
                                  std::string(SKYLINE_SOURCE_DIR "/tools/scripts/tour2-rent.json")},
                                 env(kTourClock + 3600), "rent.json");
    Figures both = visit;
    both.gameSeconds += tour.gameSeconds;
    both.wallSeconds += tour.wallSeconds;
    both.peakKiB = std::max(tour.peakKiB, visit.peakKiB);
    both.failedSteps += tour.failedSteps;
    return both;
}

int Play(const fs::path& dir, int runs) {
    Services services(dir);
    if (!services.Start(dir)) {
        std::fprintf(stderr, "bench_tour: the local ad and time services did not start\n");
        return 1;
    }
    struct Tier {
        const char* name;
        const char* memory;
    } tiers[] = {{"top tier (12 GB)", "12288"}, {"lowest tier's caps (2 GB)", "2048"}};
    struct Tour {
        const char* name;
        Figures (*play)(const fs::path&, const std::string&, const Services&);
    } tours[] = {{"the tour", [](const fs::path& d, const std::string& m, const Services&) { return FirstTour(d, m); }},
                 {"the second tour and its visit", SecondTour}};
    for (const Tour& tour : tours) {
        std::printf("%s headless, best of %d runs each\n", tour.name, runs);
        for (const Tier& t : tiers) {
            Figures best;
            long peak = 0;
            for (int i = 0; i < runs; ++i) {
                const Figures f = tour.play(dir / "run", t.memory, services);
                if (!f.ok) {
                    std::fprintf(stderr, "bench_tour: %s at %s MB did not finish (see %s)\n", tour.name, t.memory,
                                 (dir / "run").c_str());
                    return 1;
                }
                if (!best.ok || f.wallSeconds < best.wallSeconds) best = f;
                peak = std::max(peak, f.peakKiB);
            }
            std::printf("  %-27s %6.1f game s in %6.2f wall s: %7.1f game s per wall s, peak memory %6.1f MB", t.name,
                        best.gameSeconds, best.wallSeconds, best.gameSeconds / best.wallSeconds, peak / 1024.0);
            // The lowest tier's smaller crowds play another timeline, which the script is not
            // timed for: its steps that found nothing say how far it kept to the tour.
            if (best.failedSteps > 0) std::printf(" (%d script steps found nothing)", best.failedSteps);
            std::printf("\n");
        }
    }
    return 0;
}

// The first event of each city stage in the headless tour's report, and the frames drawn after it.
int Window(const fs::path& dir) {
    struct Stage {
        const char* name;
        const char* event;
    } stages[] = {{"on foot", "player walked"},
                  {"flying", "player mode EnableFlyingMode"},
                  {"climbing", "wall gripped"},
                  {"the gunfight", "player mode EnableShootingMode"}};
    constexpr long long kDrawn = 600;  // ten seconds a stage
    const std::vector<std::string> tour = {"--device-memory", "12288", "--script",
                                           std::string(SKYLINE_SOURCE_DIR "/tools/scripts/tour.json")};
    fs::remove_all(dir);
    std::vector<std::string> options = tour;
    options.insert(options.end(), {"--frames", "36000"});
    if (!Launch(dir, options, {}, "r.json").ok) return 1;
    const engine::Json r = engine::Json::parse(ReadText(dir / "r.json"), nullptr, false);
    options = tour;
    long long end = 0;
    for (const Stage& stage : stages) {
        long long at = -1;
        for (const auto& e : r["events"])
            if (e.value("what", "") == stage.event) {
                at = e.value("frame", 0LL);
                break;
            }
        if (at < 0) {
            std::fprintf(stderr, "bench_tour: the tour has no \"%s\" (%s)\n", stage.event, stage.name);
            return 1;
        }
        options.insert(options.end(), {"--draw-frames", std::to_string(at) + "-" + std::to_string(at + kDrawn - 1)});
        end = std::max(end, at + kDrawn);
    }
    options.insert(options.end(), {"--frames", std::to_string(end), "--window", "1280x720"});
    XvfbDisplay xvfb("1280x720x24");
    if (!xvfb.Use()) {
        std::fprintf(stderr, "bench_tour: Xvfb did not start (Debian package xvfb)\n");
        return 1;
    }
    fs::remove_all(dir);
    if (!Launch(dir, options, {}, "w.json", false).ok) {
        std::fprintf(stderr, "bench_tour: the tour in the window did not finish (see %s)\n", dir.c_str());
        return 1;
    }
    const engine::Json w = engine::Json::parse(ReadText(dir / "w.json"), nullptr, false);
    for (const auto& e : w["events"])
        if (e.value("what", "") == "frames drawn") {
            const engine::Json& d = e["detail"];
            std::printf("the tour in the window at 1280x720, its city stages (on foot, flying, climbing, the gunfight)\n");
            std::printf("  %lld frames drawn in %.2f s: %.1f frames per second\n", d.value("frames", 0LL),
                        d.value("seconds", 0.0), d.value("fps", 0.0));
            return 0;
        }
    std::fprintf(stderr, "bench_tour: the window's run reported no frames drawn\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    if (runs <= 0) runs = 3;
    const fs::path dir = fs::temp_directory_path() / ("skyline-bench-tour-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy(SKYLINE_ADSERVICE_CONTENT, dir / "ads", fs::copy_options::recursive);
    int code = Play(dir, runs);
    if (code == 0) code = Window(dir / "window");
    fs::remove_all(dir);
    return code;
}
