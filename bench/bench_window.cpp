// The window drawing the GamePlay scene for 600 frames at 1280x720 on a private Xvfb (Mesa's
// software GL), with frames per second, the draws of a frame and the share of each frame spent
// in game logic (the engine frame, while the last frame rasterises) and in drawing (the swap
// waiting for the last frame, then this one handed to the GL: scene and HUD), and the
// processor time a frame takes over all threads (software GL rasterises on several). A fresh store
// opens the empty opening level; "city" sets the saved level first, so the city loads with its
// population, as a player who has played on sees it.
//
//   build/release/bench/bench_window [frames] [city]
// BENCH_WINDOW_DISPLAY=:N draws on that (running) display instead of a private Xvfb.
#include "XvfbDisplay.hpp"

#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "engine/window/SceneDrawer.hpp"
#include "engine/window/Window.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using Clock = std::chrono::steady_clock;

// Processor time of the whole process (every thread: software GL draws on its own), in seconds.
static double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    if (frames <= 0) frames = 600;
    const bool city = argc > 2 && std::string(argv[2]) == "city";
    const char* given = std::getenv("BENCH_WINDOW_DISPLAY");
    std::unique_ptr<XvfbDisplay> xvfb;
    if (given && *given) {
        setenv("DISPLAY", given, 1);
    } else if (xvfb = std::make_unique<XvfbDisplay>("1280x720x24"); !xvfb->Use()) {
        std::fprintf(stderr, "bench_window: Xvfb did not start (Debian package xvfb)\n");
        return 1;
    }
    engine::Log::SetQuiet(true);
    auto dir = std::filesystem::temp_directory_path() / ("skyline-bench-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    engine::PrefStore::Global().Open((dir / "prefs.sqlite").string());
    if (city) {
        engine::PrefStore::Global().SetInt("CurrentLevel", 1);
        engine::PrefStore::Global().SetInt("LevelUnlocked", 2);
    }
    engine::Random::InitState(1);
    engine::Runtime& rt = engine::Runtime::Get();

    engine::window::WindowSettings settings;
    settings.width = 1280;
    settings.height = 720;
    settings.audio = false;
    auto win = engine::window::Window::Open(settings);
    if (!win) {
        std::fprintf(stderr, "bench_window: no OpenGL 3.3 window\n");
        return 1;
    }
    if (!engine::SceneManager::LoadScene("GamePlay")) return 1;
    // The level loads (the city in the background, then built) and the first meshes upload.
    for (int i = 0; i < (city ? 90 : 30); ++i) {
        win->PollEvents();
        rt.Frame();
        win->Present(false);
    }

    double logic = 0, drawing = 0;
    double cpuStart = CpuSeconds();
    auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        win->PollEvents();
        rt.Frame();
        auto t1 = Clock::now();
        win->Present(false);
        auto t2 = Clock::now();
        logic += std::chrono::duration<double>(t1 - t0).count();
        drawing += std::chrono::duration<double>(t2 - t1).count();
    }
    // The last frame drawn is still being rasterised: it counts once it is shown.
    auto t1 = Clock::now();
    win->ShowDrawn(false);
    drawing += std::chrono::duration<double>(Clock::now() - t1).count();
    double total = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu = CpuSeconds() - cpuStart;
    std::printf("bench_window: %d frames at 1280x720 (GamePlay, %s, %zu objects)\n", frames,
                city ? "the city with its population" : "the opening level of a fresh store", rt.ObjectCount());
    std::printf("  %.1f frames per second, %.2f ms a frame\n", frames / total, 1000.0 * total / frames);
    std::printf("  %d draws a frame (%d renderers drawn, %zu of them merged; %d culled)\n", win->scene().drawCalls(),
                win->scene().drawnCount(), win->scene().statics().memberCount(), win->scene().culledCount());
    std::printf("  %lld triangles a frame (%lld of them of solids, front faces only)\n",
                static_cast<long long>(win->scene().triangleCount()), static_cast<long long>(win->scene().oneSidedCount()));
    std::printf("  game logic %.1f %%, drawing %.1f %% of the frame\n", 100.0 * logic / total, 100.0 * drawing / total);
    // Less moved by a loaded machine than the frame rate: the work a frame takes, on every core.
    std::printf("  %.1f ms of processor time a frame (all threads)\n", 1000.0 * cpu / frames);
    win.reset();
    rt.Reset();
    engine::PrefStore::Global().Close();
    std::filesystem::remove_all(dir);
    return 0;
}
