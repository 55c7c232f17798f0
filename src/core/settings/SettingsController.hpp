#pragma once
// The settings panel's four graphics drop-downs: texture resolution, quality level,
// post-processing volume and screen resolution. Option 0 is automatic (the device tier's value,
// saved as -1); option n is saved as n - 1. Each change is saved at once; the saved choices are
// applied again 0.5 s of real time after the component first starts, which it does at launch.
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"

namespace engine {
class Dropdown;
}

class SettingsController : public engine::Component {
    SKY_COMPONENT(SettingsController, engine::Component)
public:
    using DropdownRef = engine::Ref<engine::Dropdown>;
    DropdownRef textureQualityDropDown, qualitySettingsDropDown, postProcessingDropDown, screenResolutionDropDown;
    static constexpr float kRestoreDelay = 0.5f;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void UpdateTextureQualityOverrideValue();
    void UpdateMasterQualitySettingsOverrideValue();
    void UpdateMasterPostProcessingSettingsOverrideValue();
    void UpdateScreenResolutionOverrideValue();

    // v: -1 automatic, else the chosen value.
    static void ApplyeTextureQualityOverrideValue(int v);
    static void ApplyMasterQualitySettingsOverrideValue(int v);
    static void ApplyMasterPostProcessingSettingsOverrideValue(int v);
    static void ApplyScreenResolutionOverrideValue(int v);

private:
    engine::Routine RestoreSavedOverrides();
};
