/*
 * Keeps the screen's size, dpi and full-screen flag in one shared state that registers itself with
 * the Runtime, goes back to the defaults in OnReset, and changes otherwise only through the two
 * checking setters.
 */
#include "engine/Screen.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"

#include <cmath>
#include <string>

namespace engine::Screen {
namespace {

class ScreenState final : public System {
public:
    ScreenState() { Runtime::Get().AddSystem(this); }
    void OnReset() override {
        width = kDefaultWidth;
        height = kDefaultHeight;
        dpi = kDefaultDpi;
        fullScreen = true;
    }
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    float dpi = kDefaultDpi;
    bool fullScreen = true;
};

// Built on first use, so the state joins the Runtime only when a getter or an accepted set first
// needs it.
ScreenState& S() {
    static ScreenState s;
    return s;
}

}  // namespace

int width() { return S().width; }
int height() { return S().height; }
float dpi() { return S().dpi; }
bool fullScreen() { return S().fullScreen; }

bool SetResolution(int w, int h, bool full) {
    // The limits themselves pass: 16384x1 is taken, 16385x1 is refused before any field changes.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) {
        Log::Error("screen: refused resolution " + std::to_string(w) + "x" + std::to_string(h));
        return false;
    }
    S().width = w;
    S().height = h;
    S().fullScreen = full;
    return true;
}

bool SetDpi(float d) {
    // NaN <= 0 is false, so the isfinite test is what stops NaN.
    if (!std::isfinite(d) || d <= 0.f) {
        Log::Error("screen: refused dpi " + std::to_string(d));
        return false;
    }
    S().dpi = d;
    return true;
}

}  // namespace engine::Screen
