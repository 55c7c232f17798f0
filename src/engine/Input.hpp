#pragma once
// Named buttons and axes: the touch kit, the keyboard and the scripted driver all write here,
// game code reads. Pressed and released flags last exactly one frame.
#include <functional>
#include <string>

namespace engine::Input {

bool GetButton(const std::string& name);      // held
bool GetButtonDown(const std::string& name);  // pressed this frame
bool GetButtonUp(const std::string& name);    // released this frame
float GetAxis(const std::string& name);
float GetAxisRaw(const std::string& name);

// Drivers. A button set held in a frame reads as pressed in that frame.
void SetButton(const std::string& name, bool held);
// Down for one frame, then up.
void PressButton(const std::string& name);
void SetAxis(const std::string& name, float value);
void ResetAll();

// A UI element tapped by object name; the UI module installs the handler. False when not found.
void SetTapHandler(std::function<bool(const std::string&)> handler);
bool TapElement(const std::string& objectName);

}  // namespace engine::Input
