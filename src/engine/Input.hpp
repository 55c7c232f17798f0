#pragma once
// Named buttons and axes: the touch kit, the keyboard and the scripted driver all write here,
// game code reads. Pressed and released flags last exactly one frame.
//
// Also the raw devices behind them: keyboard keys, touches and the mouse pointer. Front ends
// and the scripted driver write these in OnFrameStart after the input system (order -200) has
// ended the previous frame's flags. Screen points have their origin at the bottom left, y up.
#include "engine/Math.hpp"
#include "engine/System.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Mouse0, Mouse1, Mouse2,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    Vector2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

}  // namespace engine

namespace engine::Input {

// Reads take views, so polling by literal names every frame allocates nothing.
bool GetButton(std::string_view name);      // held
bool GetButtonDown(std::string_view name);  // pressed this frame
bool GetButtonUp(std::string_view name);    // released this frame
// The axis set by drivers; "Horizontal" and "Vertical" add the keyboard (WASD and arrows) and are
// kept in -1..1; "Mouse X" and "Mouse Y" add the pointer's motion this frame (0.1 per pixel) and
// "Mouse ScrollWheel" the wheel (0.1 per notch).
float GetAxis(std::string_view name);
// Same as GetAxis: keyboard axes are not smoothed.
float GetAxisRaw(std::string_view name);

// Drivers. A button set held in a frame reads as pressed in that frame.
void SetButton(const std::string& name, bool held);
// Down for one frame, then up.
void PressButton(const std::string& name);
void SetAxis(const std::string& name, float value);
void ResetAll();
// Whether anything read the button (held, down or up) in the input frame `frame`
// (`Runtime::framesBegun()`) or later; a script's press that nobody reads did nothing.
bool ButtonReadSince(std::string_view name, uint64_t frame);

// A UI element tapped by object name; the UI module installs the handler. False when not found.
void SetTapHandler(std::function<bool(const std::string&)> handler);
bool TapElement(const std::string& objectName);

// Keyboard (and the mouse buttons as Mouse0..Mouse2).
bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
bool anyKey();
bool anyKeyDown();
void SetKey(KeyCode key, bool held);
// Down for one frame, then up.
void PressKey(KeyCode key);
// Key names as written in data and scripts ("W", "Space", "LeftArrow", "Alpha1"...).
bool KeyCodeFromName(const std::string& name, KeyCode& out);
std::string KeyCodeName(KeyCode key);

// Touches of this frame, in the order they began.
int touchCount();
// A copy; an index out of range gives a default touch and an error.
Touch GetTouch(int index);
// Drivers. A touch that begins and ends in one frame reads as Began, then Ended the next frame.
void BeginTouch(int fingerId, const Vector2& position);
void MoveTouch(int fingerId, const Vector2& position);
void EndTouch(int fingerId);
void CancelTouch(int fingerId);

// Pointer.
Vector2 mousePosition();
// Motion of the pointer this frame, in pixels.
Vector2 mouseDelta();
Vector2 mouseScrollDelta();
bool GetMouseButton(int button);      // 0 left, 1 right, 2 middle
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
bool mousePresent();
// Whether a finger has touched the screen in this run (since the last ResetAll).
bool touchUsed();
void SetMousePosition(const Vector2& position);
// Puts the pointer somewhere without motion (a free cursor that turns no camera).
void WarpMousePosition(const Vector2& position);
void SetMouseButton(int button, bool held);
void AddMouseScroll(const Vector2& delta);

// A system whose hook reads pointers may sleep while there are none: it is woken in `phase`
// when a touch begins or the mouse is first seen.
void WakeOnPointer(System* system, SystemPhase phase);

}  // namespace engine::Input
