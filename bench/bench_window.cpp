// The window drawing the open world: the GamePlay scene (its generic level) for 600 frames at
// 1280x720 on a private Xvfb (Mesa's software GL), with frames per second and the share of each
// frame spent in game logic (the engine frame) and in drawing (scene, HUD, GL finished, swap).
//
//   build/release/bench/bench_window [frames]
#include "XvfbDisplay.hpp"

#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "engine/window/SceneDrawer.hpp"
#include "engine/window/Window.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    if (frames <= 0) frames = 600;
    XvfbDisplay xvfb("1280x720x24");
    if (!xvfb.Use()) {
        std::fprintf(stderr, "bench_window: Xvfb did not start (Debian package xvfb)\n");
        return 1;
    }
    engine::Log::SetQuiet(true);
    auto dir = std::filesystem::temp_directory_path() / ("skyline-bench-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    engine::PrefStore::Global().Open((dir / "prefs.sqlite").string());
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
    for (int i = 0; i < 30; ++i) {  // the level loads and the first meshes upload
        win->PollEvents();
        rt.Frame();
        win->Present(false);
    }

    double logic = 0, drawing = 0;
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
    double total = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("bench_window: %d frames at 1280x720 (GamePlay, %zu objects; last frame drew %d renderers, culled %d)\n",
                frames, rt.ObjectCount(), win->scene().drawnCount(), win->scene().culledCount());
    std::printf("  %.1f frames per second, %.2f ms a frame\n", frames / total, 1000.0 * total / frames);
    std::printf("  game logic %.1f %%, drawing %.1f %% of the frame\n", 100.0 * logic / total, 100.0 * drawing / total);
    win.reset();
    rt.Reset();
    engine::PrefStore::Global().Close();
    std::filesystem::remove_all(dir);
    return 0;
}
