#pragma once
// Developer panel for tuning on a device: frame rate and resolutions shown, the frame-rate
// limit, resolution, anti-aliasing and population caps set, the saved tiers marked green,
// post-processing effects switched. Every operation is bound to the panel's buttons and sliders.
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

namespace engine {
class Button;
class Slider;
class Text;
class Volume;
}  // namespace engine

class TargetFrameRateSetter : public engine::Component {
    SKY_COMPONENT(TargetFrameRateSetter, engine::Component)
public:
    using TextRef = engine::Ref<engine::Text>;
    using SliderRef = engine::Ref<engine::Slider>;
    using ButtonRow = std::vector<engine::Ref<engine::Button>>;

    TextRef refreshRate, currentFrameRate, currentResolution, defaultResolution, vehiclesSliderCount, humanSliderCount;
    SliderRef fpsSlider, vehiclesSlider, humanSlider;
    ButtonRow qualitySetttingsButtons, postProcessingButtons, scriptsQualitySetttingsButtons;
    // The volumes whose profiles the toggles edit.
    std::vector<engine::Ref<engine::Volume>> volumeProfiles;
    // Carried for the designers; no operation reads them.
    int targetedFPS = 60;
    float targetAspectRatio = 16.f / 9.f;
    int minWidth = 720, minHeight = 1280, maxWidth = 1080, maxHeight = 1920;

    void Start() override;
    void Update() override;

    void PrintRes();
    void LimitFrameRate(int rate);
    // From fpsSlider, cut to an integer.
    void LimitFrameRate();
    void LimitFrameRateToRefreshRate();
    void SetAntiAliasing(int index);
    void SetAntiAliasingQuality(int index);
    void SetResolutionToCustom(float fraction);
    void ChangeVehiclesCount();
    void ChangeHumanCount();
    void PrintCurrentVolumeProperties();
    void ToggleVignette();
    void ToggleColorAdjustments();
    void ToggleWhiteBalance();
    void ToggleBloom();
    void ToggleChromaticAberration();
    void TogglePaniniProjection();
    void ToggleDepthOfField();

private:
    void ShowLimit();
    void ToggleEffect(const std::string& name);
};
