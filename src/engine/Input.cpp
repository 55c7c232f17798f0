#include "engine/Input.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"

#include <cmath>
#include <unordered_map>

namespace engine::Input {
namespace {

struct Button {
    bool held = false;
    bool down = false;
    bool up = false;
    bool releaseNext = false;  // a press: up again at the next frame
    uint64_t changedFrame = 0;
};

class InputState final : public System {
public:
    InputState() { Runtime::Get().AddSystem(this); }
    int Order() const override { return -200; }
    void OnFrameStart() override {
        // Flags of the previous frame end here; drivers write after this.
        for (auto& [name, b] : buttons) {
            b.down = false;
            b.up = false;
            if (b.releaseNext) {
                b.releaseNext = false;
                b.held = false;
                b.up = true;
            }
        }
    }
    void OnReset() override {
        buttons.clear();
        axes.clear();
    }
    std::unordered_map<std::string, Button> buttons;
    std::unordered_map<std::string, float> axes;
    std::function<bool(const std::string&)> tap;
};

InputState& S() {
    static InputState s;
    return s;
}

}  // namespace

bool GetButton(const std::string& name) {
    auto it = S().buttons.find(name);
    return it != S().buttons.end() && (it->second.held || it->second.down);
}
bool GetButtonDown(const std::string& name) {
    auto it = S().buttons.find(name);
    return it != S().buttons.end() && it->second.down;
}
bool GetButtonUp(const std::string& name) {
    auto it = S().buttons.find(name);
    return it != S().buttons.end() && it->second.up;
}
float GetAxis(const std::string& name) {
    auto it = S().axes.find(name);
    return it == S().axes.end() ? 0.f : it->second;
}
float GetAxisRaw(const std::string& name) { return GetAxis(name); }

void SetButton(const std::string& name, bool held) {
    Button& b = S().buttons[name];
    if (held && !b.held) b.down = true;
    if (!held && b.held) b.up = true;
    b.held = held;
    b.releaseNext = false;
}

void PressButton(const std::string& name) {
    Button& b = S().buttons[name];
    if (!b.held) b.down = true;
    b.held = true;
    b.releaseNext = true;
}

void SetAxis(const std::string& name, float value) {
    if (!std::isfinite(value)) value = 0.f;
    S().axes[name] = value;
}

void ResetAll() { S().OnReset(); }

void SetTapHandler(std::function<bool(const std::string&)> handler) { S().tap = std::move(handler); }

bool TapElement(const std::string& objectName) {
    if (!S().tap) {
        Log::Warning("no UI to tap " + objectName + " on");
        return false;
    }
    return S().tap(objectName);
}

}  // namespace engine::Input
