#pragma once
// SDL events into engine input: keys as KeyCodes and the default binding of named buttons, the
// mouse as the pointer (look with the right button held or while captured), fingers as touches,
// a game controller onto the same names, text typed into the focused input field.
//
// Default binding (keyboard / controller):
//   W A S D, arrows     "Horizontal" / "Vertical"          left stick
//   mouse (right button held, or captured with Tab)  "Mouse X" / "Mouse Y"   right stick
//   Space               "Jump"                              A
//   Left Shift          "Sprint"                            left stick press, left trigger
//   left mouse button   "Fire" and "Punch" (not over the UI)  right shoulder, right trigger (Fire); X (Punch)
//   F                   "Kick"                              B
//   E                   "Use" (also gets in and out of vehicles)  Y
//   Q                   "Defend"                            left shoulder
//   Tab                 capture / release the mouse; Escape releases it
#include "engine/Math.hpp"

#include <SDL.h>

#include <map>

namespace engine::window {

class SdlInput {
public:
    SdlInput() = default;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput();

    // One event. `pixelScale` turns window coordinates into drawable pixels; `width` and
    // `height` are the drawable size (screen points have y up).
    void Handle(const SDL_Event& e, float pixelScale, int width, int height);
    // Once per poll, after the events: text input on or off for the focused field.
    void EndPoll();
    // Lets go of every held key and button (the window lost focus, so their releases never come).
    void ReleaseAll();

private:
    void Key(const SDL_KeyboardEvent& k);
    void Pointer(const Vector2& p);
    void ControllerButton(SDL_GameControllerButton b, bool down);
    void ControllerAxis(SDL_GameControllerAxis a, int16_t value);
    void SetLook(bool on);

    bool captured_ = false;  // Tab: the mouse looks without a button held
    bool escapeFreedMouse_ = false;  // the Escape held now only freed the mouse
    bool rightHeld_ = false;
    bool leftHeld_ = false;
    bool looking_ = false;
    bool textInput_ = false;
    Vector2 pointer_{0, 0};
    std::map<SDL_FingerID, int> fingers_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    float rightTrigger_ = 0, leftTrigger_ = 0;
    Vector2 lookStick_{0, 0};  // the right stick, -1..1
    uint64_t lastPoll_ = 0;    // SDL ticks of the last EndPoll
};

}  // namespace engine::window
