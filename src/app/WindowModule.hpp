#pragma once
// The game's window, from the window module that lies with the installed game (see the CMake
// setup): loaded the first time a window opens, so a headless run never maps SDL2, OpenGL, ImGui,
// OpenAL nor what they pull in.
#include "engine/App.hpp"
#include "engine/FrontEnd.hpp"

#include <memory>
#include <string>

// The window for a run without --headless: null when no display can be had (said in one line:
// the run goes on headless in real time), or null with `error` set when the module cannot be
// loaded (it names the file and why).
std::unique_ptr<engine::FrontEnd> OpenGameWindow(const engine::App::Options& options, std::string& error);
