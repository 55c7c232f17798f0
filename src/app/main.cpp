// skyline: the game's executable.
#include "engine/App.hpp"
#include "engine/window/Window.hpp"

int main(int argc, char** argv) {
    engine::App::SetVersion(SKYLINE_VERSION);
    // Without --headless the game opens a window when a display can be had.
    engine::App::SetFrontEndFactory([](const engine::App::Options& o) -> std::unique_ptr<engine::FrontEnd> {
        engine::window::WindowSettings s;
        s.width = o.windowWidth;
        s.height = o.windowHeight;
        s.fullscreen = o.fullscreen;
        return engine::window::Window::Open(s);
    });
    return engine::App::Main(argc, argv);
}
