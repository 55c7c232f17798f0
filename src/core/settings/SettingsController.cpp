/*
 * Ties four drop-downs to engine settings through one table, which pairs each with its saved value
 * and a static apply function. A change reaches apply through the listener added in OnEnable;
 * apply sets the engine, saves the choice and then reports it. After the start delay a coroutine
 * sends the saved choices down the same path, so restoring through a drop-down relies on those
 * listeners being in place.
 */
#include "core/settings/SettingsController.hpp"

#include "core/base/GameSignals.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "core/settings/HardCoreSystemSettingsController.hpp"
#include "engine/Screen.hpp"
#include "engine/render/QualitySettings.hpp"
#include "engine/ui/Dropdown.hpp"

using S = SettingsController;

SKY_DEFINE_COMPONENT(SettingsController) {
    r.Field("textureQualityDropDown", &S::textureQualityDropDown);
    r.Field("qualitySettingsDropDown", &S::qualitySettingsDropDown);
    r.Field("postProcessingDropDown", &S::postProcessingDropDown);
    r.Field("screenResolutionDropDown", &S::screenResolutionDropDown);
    r.Method("UpdateTextureQualityOverrideValue", &S::UpdateTextureQualityOverrideValue);
    r.Method("UpdateMasterQualitySettingsOverrideValue", &S::UpdateMasterQualitySettingsOverrideValue);
    r.Method("UpdateMasterPostProcessingSettingsOverrideValue", &S::UpdateMasterPostProcessingSettingsOverrideValue);
    r.Method("UpdateScreenResolutionOverrideValue", &S::UpdateScreenResolutionOverrideValue);
}

namespace {

// One drop-down, its saved key and what applies it.
struct Choice {
    // A pointer to member, so one constant table serves whichever instance reads it with this->*.
    S::DropdownRef S::*dropdown;
    int (*saved)();
    void (*apply)(int);
    const char* key;
};

// Restoring walks this table from top to bottom, so the order here is the order in which saved
// choices take effect.
const Choice kChoices[] = {
    {&S::textureQualityDropDown, &PlayerPrefsHandler::TextureQualityOverride, &S::ApplyeTextureQualityOverrideValue,
     "TextureQualityOverride"},
    {&S::qualitySettingsDropDown, &PlayerPrefsHandler::MasterQualitySettingsOverride,
     &S::ApplyMasterQualitySettingsOverrideValue, "MasterQualitySettingsOverride"},
    {&S::postProcessingDropDown, &PlayerPrefsHandler::MasterPostProcessingOverride,
     &S::ApplyMasterPostProcessingSettingsOverrideValue, "MasterPostProcessingOverride"},
    {&S::screenResolutionDropDown, &PlayerPrefsHandler::ScreenResolutionOverride,
     &S::ApplyScreenResolutionOverrideValue, "ScreenResolutionOverride"},
};

// Reads the engine's values at the moment of the call. The apply functions therefore call it last,
// so the note carries the state after the change beside the raw choice.
void Noted(const char* what, int v) {
    GameSignals::PlayerNoteRequested().Invoke("graphics changed",
                         {{"setting", what},
                          {"value", v},
                          {"quality", engine::QualitySettings::GetQualityLevel()},
                          {"textureLimit", engine::QualitySettings::globalTextureMipmapLimit},
                          {"resolution", {engine::Screen::width(), engine::Screen::height()}}});
}

}  // namespace

void S::OnEnable() {
    for (const Choice& c : kChoices)
        if (engine::Dropdown* d = (this->*c.dropdown).get())
            d->onValueChanged.AddListener([apply = c.apply](int value) { apply(value - 1); }, this);
}

void S::OnDisable() {
    for (const Choice& c : kChoices)
        if (engine::Dropdown* d = (this->*c.dropdown).get()) d->onValueChanged.RemoveListeners(this);
}

void S::Start() { StartCoroutine(RestoreSavedOverrides()); }

engine::Routine S::RestoreSavedOverrides() {
    co_await engine::WaitForSecondsRealtime(kRestoreDelay);
    for (const Choice& c : kChoices) {
        const int saved = c.saved();
        // Automatic needs no work at launch: nothing is applied, saved or reported for it.
        if (saved == -1) continue;
        engine::Dropdown* d = (this->*c.dropdown).get();
        // Without its drop-down (or when it already shows the choice, so no change is
        // raised) the choice is applied here: a saved override always holds after launch.
        if (d && d->value != saved + 1 && saved + 1 < static_cast<int>(d->options.size()))
            d->SetValue(saved + 1);
        else
            c.apply(saved);
    }
}

// Registered by name like its three siblings. It applies what the drop-down shows now, without
// waiting for a change, and does nothing when the reference is unset.
void S::UpdateTextureQualityOverrideValue() {
    if (textureQualityDropDown) ApplyeTextureQualityOverrideValue(textureQualityDropDown->value - 1);
}
void S::UpdateMasterQualitySettingsOverrideValue() {
    if (qualitySettingsDropDown) ApplyMasterQualitySettingsOverrideValue(qualitySettingsDropDown->value - 1);
}
void S::UpdateMasterPostProcessingSettingsOverrideValue() {
    if (postProcessingDropDown) ApplyMasterPostProcessingSettingsOverrideValue(postProcessingDropDown->value - 1);
}
void S::UpdateScreenResolutionOverrideValue() {
    if (screenResolutionDropDown) ApplyScreenResolutionOverrideValue(screenResolutionDropDown->value - 1);
}

void S::ApplyeTextureQualityOverrideValue(int v) {
    // Automatic gives a limit of 1 on the 2 GB tier and 0 on the others; an explicit choice is
    // used as the limit itself.
    engine::QualitySettings::globalTextureMipmapLimit =
        v == -1 ? (HardCoreSystemSettingsController::GetCurrentRamType() == RamType::_2GB ? 1 : 0) : v;
    // Saves v, not the limit worked out from it, so automatic stays automatic and is worked out
    // again the next time it is applied.
    PlayerPrefsHandler::SetTextureQualityOverride(v);
    Noted("texture", v);
}

void S::ApplyMasterQualitySettingsOverrideValue(int v) {
    engine::QualitySettings::SetQualityLevel(v == -1 ? PlayerPrefsHandler::CurrentQualitySettings() : v);
    PlayerPrefsHandler::SetMasterQualitySettingsOverride(v);
    Noted("quality", v);
}

void S::ApplyMasterPostProcessingSettingsOverrideValue(int v) {
    // Only the resolved volume goes out in the signal; the -1 is kept for the save and the note.
    const int volume = v == -1 ? PlayerPrefsHandler::CurrentPostProcessingSettings() : v;
    GameSignals::PostProcessingVolumeRequested().Invoke(volume);
    PlayerPrefsHandler::SetMasterPostProcessingOverride(v);
    Noted("postProcessing", v);
}

void S::ApplyScreenResolutionOverrideValue(int v) {
    // Choices 0, 1 and 2 give 0.9, 0.8 and 0.7; anything else, -1 included, gives the full factor.
    const float f = v == 0 ? 0.9f : v == 1 ? 0.8f : v == 2 ? 0.7f : 1.f;
    using H = HardCoreSystemSettingsController;
    // The same choice means a different size on each tier. Choice 1 passes 0.8 * 0.7 = 0.56 on 2
    // GB, a height of 0.8 * 720 = 576 on 3 and 4 GB, and plain 0.8 elsewhere.
    switch (H::GetCurrentRamType()) {
        case RamType::_2GB: H::SetResolutionToCustom(f * 0.7f); break;
        case RamType::_3GB:
        case RamType::_4GB: H::SetResolutionWRT_Height(f * 720.f); break;
        default: H::SetResolutionToCustom(f); break;
    }
    PlayerPrefsHandler::SetScreenResolutionOverride(v);
    Noted("resolution", v);
}
