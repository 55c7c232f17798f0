/*
 * Turns SDL events into the engine's input state: keys, named buttons, axes, pointer, touches and
 * typed text. Handle sends each event to Key, ControllerButton or ControllerAxis, or deals with it
 * in place; keyboard, mouse and controllers share button names, so the game reads one set. Mouse
 * look is on while captured_ or rightHeld_ holds, so code that changes either one must call
 * SetLook afterwards. The right stick only stores a rate, so EndPoll has to run after a frame's
 * events to move the pointer by it. EndPoll also switches SDL's text input on and off with the
 * focus of input fields.
 */
#include "engine/window/SdlInput.hpp"

#include "engine/Input.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/window/UiDrawer.hpp"

#include <cmath>
#include <string>

namespace engine::window {
namespace {

// Letters, digits and function keys are mapped by their distance from the first of the run, so
// KeyCode must keep A to Z, Alpha0 to Alpha9 and F1 to F12 consecutive: SDLK_c is 2 past SDLK_a
// and gives A + 2. On false, out is left unwritten.
bool ToKeyCode(SDL_Keycode k, KeyCode& out) {
    auto offset = [](KeyCode first, int by) { return static_cast<KeyCode>(static_cast<int>(first) + by); };
    if (k >= SDLK_a && k <= SDLK_z) {
        out = offset(KeyCode::A, k - SDLK_a);
        return true;
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        out = offset(KeyCode::Alpha0, k - SDLK_0);
        return true;
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) {
        out = offset(KeyCode::F1, k - SDLK_F1);
        return true;
    }
    static const std::pair<SDL_Keycode, KeyCode> kKeys[] = {
        {SDLK_SPACE, KeyCode::Space},        {SDLK_RETURN, KeyCode::Return},       {SDLK_KP_ENTER, KeyCode::Return},
        {SDLK_ESCAPE, KeyCode::Escape},      {SDLK_TAB, KeyCode::Tab},             {SDLK_BACKSPACE, KeyCode::Backspace},
        {SDLK_DELETE, KeyCode::Delete},      {SDLK_INSERT, KeyCode::Insert},       {SDLK_HOME, KeyCode::Home},
        {SDLK_END, KeyCode::End},            {SDLK_PAGEUP, KeyCode::PageUp},       {SDLK_PAGEDOWN, KeyCode::PageDown},
        {SDLK_LSHIFT, KeyCode::LeftShift},   {SDLK_RSHIFT, KeyCode::RightShift},   {SDLK_LCTRL, KeyCode::LeftControl},
        {SDLK_RCTRL, KeyCode::RightControl}, {SDLK_LALT, KeyCode::LeftAlt},        {SDLK_RALT, KeyCode::RightAlt},
        {SDLK_UP, KeyCode::UpArrow},         {SDLK_DOWN, KeyCode::DownArrow},      {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_RIGHT, KeyCode::RightArrow},
    };
    for (auto& [sdl, key] : kKeys)
        if (sdl == k) {
            out = key;
            return true;
        }
    return false;
}

// Named buttons of the keyboard binding.
const char* ButtonOf(KeyCode k) {
    // Null means the key has no named button; Key then sets only the key itself.
    switch (k) {
        case KeyCode::Space: return "Jump";
        case KeyCode::LeftShift: return "Sprint";
        case KeyCode::F: return "Kick";
        case KeyCode::E: return "Use";
        case KeyCode::Q: return "Defend";
        case KeyCode::Escape: return "Cancel";
        default: return nullptr;
    }
}

// Scales a raw axis to -1..1 with the dead zone cut out, so the output starts from 0 at its edge
// instead of jumping to 0.15. For example 16384 is about 0.5, giving (0.5 - 0.15) / 0.85 = 0.41.
// The clamp is for -32768, which divides to slightly below -1.
float Stick(int16_t v) {
    float f = v / 32767.f;
    constexpr float kDeadZone = 0.15f;
    if (std::fabs(f) < kDeadZone) return 0.f;
    return std::clamp((f - std::copysign(kDeadZone, f)) / (1.f - kDeadZone), -1.f, 1.f);
}

}  // namespace

// Handle erases a controller when it closes it, so the ones left here are still open.
SdlInput::~SdlInput() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
}

void SdlInput::SetLook(bool on) {
    // SDL is told only of real changes, so callers may repeat the same state freely.
    if (on == looking_) return;
    looking_ = on;
    SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

void SdlInput::Pointer(const Vector2& p) {
    pointer_ = p;
    Input::SetMousePosition(p);
}

void SdlInput::Key(const SDL_KeyboardEvent& k) {
    bool down = k.type == SDL_KEYDOWN;
    InputField* field = InputField::Focused();
    if (field) {
        // Keys typed into a field are its own, not the game's.
        if (down && k.keysym.sym == SDLK_BACKSPACE) field->Backspace();
        if (down && (k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER || k.keysym.sym == SDLK_ESCAPE))
            field->DeactivateInputField();
        return;
    }
    // Checked after the field, so a held Backspace goes on deleting there, while a held Tab does
    // not flip the capture over and over.
    if (k.repeat) return;
    if (down && k.keysym.sym == SDLK_TAB) {
        captured_ = !captured_;
        // Falls through on purpose: Tab still reaches the game as a key.
        SetLook(captured_ || rightHeld_);
    }
    if (down && k.keysym.sym == SDLK_ESCAPE && captured_) {
        // This Escape only frees the mouse; the next one is the game's ("Cancel").
        captured_ = false;
        // Look stays on if the right button is still down.
        SetLook(rightHeld_);
        escapeFreedMouse_ = true;
        return;
    }
    // The release belonging to the swallowed Escape press is swallowed too, so the game sees no
    // release without a press.
    if (!down && k.keysym.sym == SDLK_ESCAPE && escapeFreedMouse_) {
        escapeFreedMouse_ = false;
        return;
    }
    KeyCode code;
    if (!ToKeyCode(k.keysym.sym, code)) return;
    Input::SetKey(code, down);
    if (const char* name = ButtonOf(code)) Input::SetButton(name, down);
}

void SdlInput::ControllerButton(SDL_GameControllerButton b, bool down) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: Input::SetButton("Jump", down); break;
        case SDL_CONTROLLER_BUTTON_B: Input::SetButton("Kick", down); break;
        case SDL_CONTROLLER_BUTTON_X: Input::SetButton("Punch", down); break;
        case SDL_CONTROLLER_BUTTON_Y: Input::SetButton("Use", down); break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: Input::SetButton("Fire", down); break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: Input::SetButton("Defend", down); break;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: Input::SetButton("Sprint", down); break;
        case SDL_CONTROLLER_BUTTON_START: Input::SetButton("Cancel", down); break;
        default: break;
    }
}

void SdlInput::ControllerAxis(SDL_GameControllerAxis a, int16_t value) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX: Input::SetAxis("Horizontal", Stick(value)); break;
        // SDL's stick y grows downwards, hence the minus: pushing up gives a positive value.
        case SDL_CONTROLLER_AXIS_LEFTY: Input::SetAxis("Vertical", -Stick(value)); break;
        // The look stick is a rate; EndPoll turns it into pointer motion over the real time
        // that passed, so "Mouse X" / "Mouse Y" stay a distance per frame, as from the mouse.
        case SDL_CONTROLLER_AXIS_RIGHTX: lookStick_.x = Stick(value); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: lookStick_.y = -Stick(value); break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
            float t = value / 32767.f;
            // The button changes only when the trigger crosses one half, between 16383 and 16384,
            // not on each small movement. The old value must be compared before it is overwritten
            // below.
            if ((t > 0.5f) != (rightTrigger_ > 0.5f)) Input::SetButton("Fire", t > 0.5f);
            rightTrigger_ = t;
            break;
        }
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: {
            float t = value / 32767.f;
            if ((t > 0.5f) != (leftTrigger_ > 0.5f)) Input::SetButton("Sprint", t > 0.5f);
            leftTrigger_ = t;
            break;
        }
        default: break;
    }
}

void SdlInput::Handle(const SDL_Event& e, float scale, int width, int height) {
    // Mouse positions are scaled to the units of width and height and flipped to count up from the
    // bottom: with scale 2 and height 1000, y 100 becomes 800. Finger positions come as fractions
    // of the window, so they need no scale.
    auto toScreen = [&](int x, int y) { return Vector2(x * scale, height - y * scale); };
    auto fingerAt = [&](const SDL_TouchFingerEvent& f) { return Vector2(f.x * width, (1.f - f.y) * height); };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: Key(e.key); break;
        case SDL_TEXTINPUT:
            if (InputField* field = InputField::Focused()) field->AppendText(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            // SDL also reports touches as mouse events; the finger cases below handle those, so
            // they are dropped here to avoid counting them twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (looking_) {
                // Relative mode: the pointer goes where the motion takes it, so "Mouse X" and "Mouse Y" read it.
                Pointer(pointer_ + Vector2(e.motion.xrel * scale, -e.motion.yrel * scale));
            } else if (leftHeld_) {
                Pointer(toScreen(e.motion.x, e.motion.y));  // drags (sliders, joysticks)
            } else {
                // A free pointer turns no camera: only the UI hears where it is.
                pointer_ = toScreen(e.motion.x, e.motion.y);
                Input::WarpMousePosition(pointer_);
                EventSystem::PointerMove(-1, pointer_);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // In relative mode the pointer is moved by motion alone, so the button's position is
            // ignored.
            if (!looking_) {
                pointer_ = toScreen(e.button.x, e.button.y);
                Input::WarpMousePosition(pointer_);
            }
            if (e.button.button == SDL_BUTTON_LEFT) {
                // A press taken by an open dropdown stops here, before leftHeld_ or any button is
                // set.
                if (down && UiDrawer::PressOpenDropdown(pointer_)) break;
                leftHeld_ = down;
                Input::SetMouseButton(0, down);
                // The game's attack, unless the press lands on the UI.
                RaycastResult hit;
                // A release passes without the raycast, so a press begun in the scene is let go
                // even over the UI. While looking, the UI is not asked either.
                if (!down || looking_ || !EventSystem::Raycast(pointer_, hit)) {
                    Input::SetButton("Fire", down);
                    Input::SetButton("Punch", down);
                }
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                rightHeld_ = down;
                Input::SetMouseButton(1, down);
                SetLook(captured_ || rightHeld_);
            } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                Input::SetMouseButton(2, down);
            }
            break;
        }
        case SDL_MOUSEWHEEL: Input::AddMouseScroll(Vector2(e.wheel.x, e.wheel.y)); break;
        case SDL_FINGERDOWN: {
            // Finger ids are the smallest free numbers, as the touch kit expects.
            int id = 0;
            // Each clash restarts the scan with the next number: with 0 and 2 in use, 0 clashes, 1
            // is free and is taken.
            for (bool used = true; used; ) {
                used = false;
                for (auto& [f, i] : fingers_) used = used || i == id;
                if (used) ++id;
            }
            fingers_[e.tfinger.fingerId] = id;
            Input::BeginTouch(id, fingerAt(e.tfinger));
            break;
        }
        case SDL_FINGERMOTION: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it != fingers_.end()) Input::MoveTouch(it->second, fingerAt(e.tfinger));
            break;
        }
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it != fingers_.end()) {
                // The touch is moved to where the finger lifted before it ends; erasing it then
                // frees its number for the next finger.
                Input::MoveTouch(it->second, fingerAt(e.tfinger));
                Input::EndTouch(it->second);
                fingers_.erase(it);
            }
            break;
        }
        // On adding, SDL gives a device index, but on removal an instance id, so the map is keyed
        // by the instance id.
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = controllers_.find(e.cdevice.which);
            if (it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            ControllerButton(static_cast<SDL_GameControllerButton>(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            ControllerAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis), e.caxis.value);
            break;
        default: break;
    }
}

void SdlInput::EndPoll() {
    const uint64_t now = SDL_GetTicks64();
    // The first poll has no earlier time and counts as 0 seconds. Later gaps are capped at 0.1 s,
    // so after a stall a full stick moves the pointer by 90 at most; a 16 ms frame gives 14.4.
    const float seconds = lastPoll_ ? std::min((now - lastPoll_) / 1000.f, 0.1f) : 0.f;
    lastPoll_ = now;
    if (lookStick_ != Vector2(0, 0) && seconds > 0.f) {
        constexpr float kStickPixelsPerSecond = 900.f;
        pointer_ += lookStick_ * (kStickPixelsPerSecond * seconds);
        Input::SetMousePosition(pointer_);
    }
    bool want = InputField::Focused() != nullptr;
    // Compared with the last state so that SDL is called only when focus comes or goes.
    if (want != textInput_) {
        textInput_ = want;
        if (want) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
}

void SdlInput::ReleaseAll() {
    // Only keys that read as held get a release. Value 0 is skipped, and Count must stay the last
    // enumerator.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
        if (Input::GetKey(static_cast<KeyCode>(k))) Input::SetKey(static_cast<KeyCode>(k), false);
    // Released by name as well, since a mouse or controller can hold a button with no key down.
    for (const char* b : {"Jump", "Sprint", "Kick", "Use", "Defend", "Fire", "Punch"})
        if (Input::GetButton(b)) Input::SetButton(b, false);
    // Cleared along with captured_, or the next SetLook(captured_ || rightHeld_) could turn look
    // back on.
    rightHeld_ = leftHeld_ = false;
    captured_ = false;
    SetLook(false);
}

}  // namespace engine::window
