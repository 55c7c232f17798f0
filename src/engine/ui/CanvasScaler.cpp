/*
 * Turns the screen's size or dpi into one scale factor according to the chosen mode. The result is
 * computed afresh on each call, so it follows a resized screen.
 */
#include "engine/ui/CanvasScaler.hpp"

#include "engine/Reflect.hpp"
#include "engine/Screen.hpp"

#include <cmath>

namespace engine {

SKY_DEFINE_COMPONENT(CanvasScaler) {
    RegisterEnum<CanvasScaler::ScaleMode>({{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                                           {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize},
                                           {"ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize}});
    RegisterEnum<CanvasScaler::ScreenMatchMode>({{"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
                                                 {"Expand", CanvasScaler::ScreenMatchMode::Expand},
                                                 {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}});
    r.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
    r.Field("scaleFactor", &CanvasScaler::scaleFactor);
    r.Field("referenceResolution", &CanvasScaler::referenceResolution);
    r.Field("screenMatchMode", &CanvasScaler::screenMatchMode);
    r.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    r.Field("referenceDpi", &CanvasScaler::referenceDpi);
}

float CanvasScaler::ScaleFactor() const {
    constexpr float kMin = 1e-4f;
    float s = 1.f;
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: s = scaleFactor; break;
        case ScaleMode::ConstantPhysicalSize:
            // A 192 dpi screen against a reference of 96 gives 2.
            s = referenceDpi > 0 ? Screen::dpi() / referenceDpi : 1.f;
            break;
        case ScaleMode::ScaleWithScreenSize: {
            // Leaves before the divisions below, which need positive sides.
            if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.f;
            float wr = static_cast<float>(Screen::width()) / referenceResolution.x;
            float hr = static_cast<float>(Screen::height()) / referenceResolution.y;
            switch (screenMatchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    float m = Mathf::Clamp01(matchWidthOrHeight);
                    // Blending logarithms weighs doubling and halving equally. With wr = 2, hr =
                    // 0.5 and m = 0.5 the logs 1 and -1 average to 0, so s = 1; a plain average
                    // would give 1.25.
                    s = std::pow(2.f, Mathf::LerpUnclamped(std::log2(wr), std::log2(hr), m));
                    break;
                }
                // The smaller ratio lets the whole scaled reference fit the screen, the larger one
                // below makes it cover the screen. For 800x600 on 1600x600 they give 1 and 2.
                case ScreenMatchMode::Expand: s = std::min(wr, hr); break;
                case ScreenMatchMode::Shrink: s = std::max(wr, hr); break;
            }
            break;
        }
    }
    // A zero-sized screen can yield 0, infinity or NaN above; each becomes kMin, so callers can
    // divide by the result.
    return std::isfinite(s) && s > kMin ? s : kMin;
}

}  // namespace engine
