#pragma once
// What the run loop needs of a front end that shows the game (the window): events in before a
// frame, the picture out after it. Headless runs have none.
#include <string>

namespace engine {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Platform events into engine input, before the frame runs. False once the player closed the window.
    virtual bool PollEvents() = 0;
    // Draws the frame that just ran and shows it (a window shows it at the next call, so its
    // rasterising overlaps the next frame's logic), waiting out the frame-rate cap (when `paced`).
    virtual void Present(bool paced) = 0;
    // Draws the current frame again and writes it as a PNG; false (and an error) when it cannot.
    virtual bool SaveScreenshot(const std::string& path) = 0;
};

// Why no window can be asked for: no display named (neither DISPLAY nor WAYLAND_DISPLAY set)
// and no video driver asked for by name (SDL_VIDEODRIVER). Empty when one can be tried.
std::string NoDisplay();

}  // namespace engine
