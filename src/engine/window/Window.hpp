#pragma once
// The window front end: an SDL2 window with an OpenGL 3.3 core context (libepoxy), the scene
// drawn from the main camera, the UI tree through Dear ImGui, SDL input into engine input, and
// the sound device. It only reads the scene, the camera and the UI and feeds input in.
#include "engine/FrontEnd.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine::window {

class SceneDrawer;
class SdlInput;
class TextureCache;
class UiDrawer;

struct WindowSettings {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool audio = true;  // open the sound device with the window
};

class Window final : public FrontEnd {
public:
    // Null, with one log line saying why, when there is no display or no OpenGL 3.3 context.
    static std::unique_ptr<Window> Open(const WindowSettings& settings);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool PollEvents() override;
    // Shows the frame drawn by the last call (so its rasterising overlaps this frame's logic),
    // then draws this one.
    void Present(bool paced) override;
    // Shows the frame drawn last and not yet shown, waiting for the GL to finish it.
    void ShowDrawn(bool paced);
    bool SaveScreenshot(const std::string& path) override;

    // Draws the current state into the back buffer without showing it.
    void Render();
    // The back buffer as RGBA, top row first.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Drawable size in pixels.
    int width() const;
    int height() const;
    // Seconds the last Render took to hand the scene and UI to the GL (not their rasterising).
    double lastRenderSeconds() const { return renderSeconds_; }
    const SceneDrawer& scene() const { return *scene_; }
    SDL_Window* sdlWindow() const { return window_; }

private:
    Window() = default;
    void UpdateScreen();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool imgui_ = false;
    bool audio_ = false;
    bool fullscreen_ = false;
    bool minimised_ = false;
    bool drawnUnshown_ = false;
    int swapInterval_ = -2;
    double renderSeconds_ = 0;
    std::chrono::steady_clock::time_point lastPresent_{};
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneDrawer> scene_;
    std::unique_ptr<UiDrawer> ui_;
    std::unique_ptr<SdlInput> input_;
};

}  // namespace engine::window

// The module's entry point for the game (which loads the module when it opens a window):
// Window::Open with the sound device, or null (logged why). The caller owns the window.
extern "C" engine::FrontEnd* skyline_open_window(int width, int height, bool fullscreen);
