// The whole tour (tools/scripts/tour.json) played headless by the real executable from a fresh
// store, as its test plays it: game seconds per wall second and the run's peak memory (the
// child's maximum resident set from wait4's rusage), at the top device tier and beside it the
// same tour at the lowest tier (--device-memory 2048: its population caps).
//
//   build/release/bench/bench_tour [runs]
#include "engine/Json.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    double gameSeconds = 0, wallSeconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

// One tour on a fresh store in `dir`: the executable's own figures and what the kernel counted.
Figures Tour(const fs::path& dir, const std::string& deviceMemory) {
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const std::string report = (dir / "r.json").string();
    std::vector<std::string> args = {SKYLINE_EXE, "--headless", "--scene", "Start", "--device-memory", deviceMemory,
                                     "--seed", "12", "--frames", "36000", "--data-dir", (dir / "data").string(),
                                     "--script", std::string(SKYLINE_SOURCE_DIR "/tools/scripts/tour.json"),
                                     "--report", report, "--log-level", "error"};
    Figures f;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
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
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    const engine::Json r = engine::Json::parse(text.str(), nullptr, false);
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.is_object() && r.contains("gameTime");
    if (f.ok) f.gameSeconds = r["gameTime"].get<double>();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    if (runs <= 0) runs = 3;
    const fs::path dir = fs::temp_directory_path() / ("skyline-bench-tour-" + std::to_string(getpid()));
    struct Tier {
        const char* name;
        const char* memory;
    } tiers[] = {{"top tier (12 GB)", "12288"}, {"lowest tier's caps (2 GB)", "2048"}};
    std::printf("the tour headless, best of %d runs each\n", runs);
    for (const Tier& t : tiers) {
        Figures best;
        long peak = 0;
        for (int i = 0; i < runs; ++i) {
            const Figures f = Tour(dir, t.memory);
            if (!f.ok) {
                std::fprintf(stderr, "bench_tour: the tour at %s MB did not finish (see %s)\n", t.memory,
                             (dir / "r.json").c_str());
                return 1;
            }
            if (!best.ok || f.wallSeconds < best.wallSeconds) best = f;
            peak = std::max(peak, f.peakKiB);
        }
        std::printf("  %-27s %6.1f game s in %6.2f wall s: %7.1f game s per wall s, peak memory %6.1f MB\n", t.name,
                    best.gameSeconds, best.wallSeconds, best.gameSeconds / best.wallSeconds, peak / 1024.0);
    }
    fs::remove_all(dir);
    return 0;
}
