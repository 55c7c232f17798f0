/*
 * Decides from environment variables alone whether a window can be tried; an empty SDL_VIDEODRIVER
 * counts as not set.
 */
#include "engine/FrontEnd.hpp"

#include <cstdlib>

namespace engine {

std::string NoDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if ((driver && *driver) || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return {};
    return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

}  // namespace engine
