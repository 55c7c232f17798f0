// The gameplay scene in the window under a private Xvfb: the HUD is on screen and W, pressed
// through SDL's event queue, walks the player.
#include "XvfbDisplay.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Transform.hpp"
#include "engine/window/SceneDrawer.hpp"
#include "engine/window/Window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

using namespace engine;

namespace {

// The runtime, the asset root and the preference store used here are process-wide, so the test
// sets up each of them itself and puts the runtime, the store and the log back at the end.
TEST(WindowGamePlay, TheKeyboardWalksThePlayerInTheDrawnScene) {
    XvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.Use()) << "Xvfb (Debian package xvfb) did not start";
    Log::SetQuiet(true);
    Runtime::Get().Reset();
    Assets::SetRoot(SKYLINE_ASSETS_DIR);
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    auto dir = std::filesystem::temp_directory_path() / ("skyline-window-gameplay-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(PrefStore::Global().Open((dir / "prefs.sqlite").string()));
    window::WindowSettings s;
    s.audio = false;
    auto win = window::Window::Open(s);
    ASSERT_TRUE(win);
    ASSERT_TRUE(SceneManager::LoadScene("GamePlay"));
    // Events are polled before each frame, so a key event pushed just before a call already counts
    // in the first frame of that call.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            win->PollEvents();
            Runtime::Get().Frame();
        }
    };
    frames(180);  // the level is in and the start's input pause is over
    GameObject* player = GameObject::FindWithTag("Player");
    ASSERT_TRUE(player);
    Vector3 before = player->transform()->position();

    // One key-down is pushed and nothing more for 120 frames, so the walk depends on the key
    // counting as held until its key-up.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(win->sdlWindow());
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_w;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    frames(120);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    frames(10);
    Vector3 after = player->transform()->position();
    // Only x and z are measured, so a change of height does not pass for walking.
    EXPECT_GT(glm::length(Vector2(after.x - before.x, after.z - before.z)), 1.f) << "walked with W";

    win->Render();
    EXPECT_GE(win->scene().drawnCount(), 2) << "the ground and the player at least";

    // The store is closed before its folder, which holds the database file, is removed.
    win.reset();
    Runtime::Get().Reset();
    PrefStore::Global().Close();
    std::filesystem::remove_all(dir);
    Log::SetQuiet(false);
}

}  // namespace
