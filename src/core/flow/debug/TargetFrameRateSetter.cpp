#include "core/flow/debug/TargetFrameRateSetter.hpp"

#include "core/camera/CM_CameraController.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "core/settings/HardCoreSystemSettingsController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Screen.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/render/FrameRate.hpp"
#include "engine/render/Volume.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "population/AIContoller.hpp"

#include <set>

using T = TargetFrameRateSetter;

SKY_DEFINE_COMPONENT(TargetFrameRateSetter) {
    r.Field("refreshRate", &T::refreshRate);
    r.Field("currentFrameRate", &T::currentFrameRate);
    r.Field("currentResolution", &T::currentResolution);
    r.Field("defaultResolution", &T::defaultResolution);
    r.Field("vehiclesSliderCount", &T::vehiclesSliderCount);
    r.Field("humanSliderCount", &T::humanSliderCount);
    r.Field("fpsSlider", &T::fpsSlider);
    r.Field("vehiclesSlider", &T::vehiclesSlider);
    r.Field("humanSlider", &T::humanSlider);
    r.Field("qualitySetttingsButtons", &T::qualitySetttingsButtons);
    r.Field("postProcessingButtons", &T::postProcessingButtons);
    r.Field("scriptsQualitySetttingsButtons", &T::scriptsQualitySetttingsButtons);
    r.Field("volumeProfiles", &T::volumeProfiles);
    r.Field("targetedFPS", &T::targetedFPS);
    r.Field("targetAspectRatio", &T::targetAspectRatio);
    r.Field("minWidth", &T::minWidth);
    r.Field("minHeight", &T::minHeight);
    r.Field("maxWidth", &T::maxWidth);
    r.Field("maxHeight", &T::maxHeight);
    // The panel's buttons and sliders.
    r.Method("PrintRes", &T::PrintRes);
    // With a number, that rate; without, the slider's.
    r.MethodFn("LimitFrameRate", [](T& self, const engine::Value& v) {
        if (auto rate = engine::ValueToInt(v))
            self.LimitFrameRate(static_cast<int>(*rate));
        else
            self.LimitFrameRate();
    });
    r.Method("LimitFrameRateToRefreshRate", &T::LimitFrameRateToRefreshRate);
    r.Method("SetAntiAliasing", &T::SetAntiAliasing);
    r.Method("SetAntiAliasingQuality", &T::SetAntiAliasingQuality);
    r.Method("SetResolutionToCustom", &T::SetResolutionToCustom);
    r.Method("ChangeVehiclesCount", &T::ChangeVehiclesCount);
    r.Method("ChangeHumanCount", &T::ChangeHumanCount);
    r.Method("PrintCurrentVolumeProperties", &T::PrintCurrentVolumeProperties);
    r.Method("ToggleVignette", &T::ToggleVignette);
    r.Method("ToggleColorAdjustments", &T::ToggleColorAdjustments);
    r.Method("ToggleWhiteBalance", &T::ToggleWhiteBalance);
    r.Method("ToggleBloom", &T::ToggleBloom);
    r.Method("ToggleChromaticAberration", &T::ToggleChromaticAberration);
    r.Method("TogglePaniniProjection", &T::TogglePaniniProjection);
    r.Method("ToggleDepthOfField", &T::ToggleDepthOfField);
}

namespace {

std::string Resolution(int height, int width, const char* what) {
    return std::to_string(height) + " x " + std::to_string(width) + what;
}

engine::Camera* MainCamera() {
    CM_CameraController* rig = CM_CameraController::Instance();
    return rig ? rig->mainCamera.get() : nullptr;
}

// The saved tier's button green, the others white.
void MarkRow(const TargetFrameRateSetter::ButtonRow& row, int saved) {
    for (int i = 0; i < static_cast<int>(row.size()); ++i)
        if (engine::Button* b = row[i].get())
            if (auto* image = b->GetComponent<engine::Image>())
                image->color = i == saved ? engine::Color(0, 1, 0, 1) : engine::Color::white();
}

}  // namespace

void T::Start() {
    engine::Application::targetFrameRate = engine::Application::screenRefreshRate;
    ShowLimit();
    if (refreshRate) refreshRate->text = std::to_string(engine::Application::screenRefreshRate) + " refreshRateRatio";
    if (currentResolution)
        currentResolution->text = Resolution(engine::Screen::height(), engine::Screen::width(), " Resolution");
    if (defaultResolution)
        defaultResolution->text = Resolution(engine::Screen::height(), engine::Screen::width(), " Default Resolution");
}

void T::Update() { PrintRes(); }

void T::PrintRes() {
    if (currentResolution)
        currentResolution->text = Resolution(engine::Screen::height(), engine::Screen::width(), " Resolution");
    if (defaultResolution)
        defaultResolution->text =
            Resolution(PlayerPrefsHandler::ScreenHeight(), PlayerPrefsHandler::ScreenWidth(), " Default Resolution");
    if (AIContoller* population = AIContoller::Instance()) {
        if (vehiclesSlider) vehiclesSlider->SetValueWithoutNotify(static_cast<float>(population->maxVehicles));
        if (humanSlider) humanSlider->SetValueWithoutNotify(static_cast<float>(population->maxHumans));
    }
    MarkRow(qualitySetttingsButtons, PlayerPrefsHandler::CurrentQualitySettings());
    MarkRow(postProcessingButtons, PlayerPrefsHandler::CurrentPostProcessingSettings());
    MarkRow(scriptsQualitySetttingsButtons, PlayerPrefsHandler::CurrentScriptQualitySettings());
}

void T::ShowLimit() {
    if (currentFrameRate) currentFrameRate->text = std::to_string(engine::Application::targetFrameRate) + " targetFrameRate";
}

void T::LimitFrameRate(int rate) {
    engine::Application::targetFrameRate = rate;
    ShowLimit();
}

void T::LimitFrameRate() {
    if (fpsSlider) LimitFrameRate(static_cast<int>(fpsSlider->value));
}

void T::LimitFrameRateToRefreshRate() { LimitFrameRate(engine::Application::screenRefreshRate); }

void T::SetAntiAliasing(int index) {
    engine::Camera* camera = MainCamera();
    if (!camera || index < 0 || index > 2) return;
    camera->antialiasing = static_cast<engine::AntialiasingMode>(index);
}

void T::SetAntiAliasingQuality(int index) {
    engine::Camera* camera = MainCamera();
    if (!camera || index < 0 || index > 2) return;
    camera->antialiasingQuality = static_cast<engine::AntialiasingQuality>(index);
}

void T::SetResolutionToCustom(float fraction) {
    HardCoreSystemSettingsController::SetResolutionToCustom(fraction);
    PrintRes();
}

void T::ChangeVehiclesCount() {
    AIContoller* population = AIContoller::Instance();
    if (!population || !vehiclesSlider) return;
    population->maxVehicles = static_cast<int>(vehiclesSlider->value);
    if (vehiclesSliderCount) vehiclesSliderCount->text = "Vehicle Count " + std::to_string(population->maxVehicles);
}

void T::ChangeHumanCount() {
    AIContoller* population = AIContoller::Instance();
    if (!population || !humanSlider) return;
    population->maxHumans = static_cast<int>(humanSlider->value);
    if (humanSliderCount) humanSliderCount->text = "Human Count " + std::to_string(population->maxHumans);
}

void T::PrintCurrentVolumeProperties() {
    if (volumeProfiles.empty() || !volumeProfiles[0] || !volumeProfiles[0]->sharedProfile()) return;
    for (const engine::VolumeEffect& e : volumeProfiles[0]->sharedProfile()->components)
        engine::Log::Error("Name :" + e.name);
}

void T::ToggleEffect(const std::string& name) {
    // Volumes may share a profile: each profile is flipped once.
    std::set<engine::VolumeProfile*> done;
    for (auto& v : volumeProfiles) {
        engine::VolumeProfile* p = v ? v->sharedProfile() : nullptr;
        if (!p || !done.insert(p).second) continue;
        for (engine::VolumeEffect& e : p->components)
            if (e.name == name) e.active = !e.active;
    }
}

void T::ToggleVignette() { ToggleEffect("Vignette"); }
void T::ToggleColorAdjustments() { ToggleEffect("ColorAdjustments"); }
void T::ToggleWhiteBalance() { ToggleEffect("WhiteBalance"); }
void T::ToggleBloom() { ToggleEffect("Bloom"); }
void T::ToggleChromaticAberration() { ToggleEffect("ChromaticAberration"); }
void T::TogglePaniniProjection() { ToggleEffect("PaniniProjection"); }
void T::ToggleDepthOfField() { ToggleEffect("DepthOfField"); }
