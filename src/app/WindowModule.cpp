#include "WindowModule.hpp"

#include "engine/Log.hpp"
#include "engine/SharedLibrary.hpp"

#include <filesystem>

namespace {

// The module's entry point: a window of that size, or null (it logs why).
using OpenWindowFn = engine::FrontEnd*(int width, int height, bool fullscreen);

// Loaded once and never unloaded: SDL, the GL driver and the sound libraries stay mapped to the
// end of the process, as they would linked in. Read below, so the pointer (all the leak check
// can see of the module) is kept.
engine::SharedLibrary* gModule = nullptr;
OpenWindowFn* gOpen = nullptr;

}  // namespace

std::unique_ptr<engine::FrontEnd> OpenGameWindow(const engine::App::Options& o, std::string& error) {
    // No display: no window, whether the module is there or not.
    if (std::string why = engine::NoDisplay(); !why.empty()) {
        engine::Log::Info(why + ": running headless in real time");
        return nullptr;
    }
    if (!gModule) {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
        if (ec) {
            error = "the window cannot open: the game's own folder is unknown (/proc/self/exe: " + ec.message() + ")";
            return nullptr;
        }
        const std::string file = (exe.parent_path() / SKYLINE_WINDOW_MODULE).lexically_normal().string();
        std::string why;
        std::unique_ptr<engine::SharedLibrary> module = engine::SharedLibrary::Open(file, why);
        if (!module || !module->Bind(gOpen, "skyline_open_window", why)) {
            gOpen = nullptr;
            error = "the window cannot open: " + why;
            return nullptr;
        }
        gModule = module.release();
    }
    return std::unique_ptr<engine::FrontEnd>(gOpen(o.windowWidth, o.windowHeight, o.fullscreen));
}
