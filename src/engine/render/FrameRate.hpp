#pragma once
// The frame-rate limit a front end honours. The screen's size lives in engine/Screen.hpp.
namespace engine::Application {

// Frames per second to aim for; -1 for the platform's default. Headless runs ignore it.
inline int targetFrameRate = -1;
// The display's refresh rate in Hz as the front end reports it (60 headless).
inline int screenRefreshRate = 60;

}  // namespace engine::Application
