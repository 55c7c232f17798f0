/*
 * Plays a sound chosen by kind whenever its button is clicked, listening only while the component
 * is enabled.
 */
#include "missions/PlaySFXOnButtonClick.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "engine/GameObject.hpp"
#include "engine/ui/Button.hpp"

SKY_DEFINE_COMPONENT(PlaySFXOnButtonClick) {
    r.Field("soundTypeOnClick", &PlaySFXOnButtonClick::soundTypeOnClick);
    r.Field("button", &PlaySFXOnButtonClick::button);
    r.Method("OnButtonClick", &PlaySFXOnButtonClick::OnButtonClick);
}

namespace {
struct RegisterButtonSoundType {
    RegisterButtonSoundType() {
        using B = ButtonSoundTypeOnClick;
        engine::RegisterEnum<B>({{"MobilePhoneButtonsSound", B::MobilePhoneButtonsSound}, {"DialPadButtonSound", B::DialPadButtonSound}});
    }
};
// Initialising this constant runs the constructor above, which registers the enum names.
const RegisterButtonSoundType registerButtonSoundType;
}  // namespace

const char* PlaySFXOnButtonClick::SoundName(ButtonSoundTypeOnClick kind) {
    switch (kind) {
        case ButtonSoundTypeOnClick::MobilePhoneButtonsSound: return "MobilePhoneButtonsSound";
        case ButtonSoundTypeOnClick::DialPadButtonSound: return "DialPadButtonSound";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "";
}

void PlaySFXOnButtonClick::OnEnable() {
    // An assigned button wins; otherwise the one on the same object is used, and with neither the
    // component does nothing.
    if (!button) button = GetComponent<engine::Button>();
    // Passing this as owner lets OnDisable remove the listener; without that pairing, each
    // re-enabling would add another and one click would play several sounds.
    if (engine::Button* b = button.get()) b->onClick.AddListener([this] { OnButtonClick(); }, this);
}

// Only its own listener goes: other components' listeners on the same button stay.
void PlaySFXOnButtonClick::OnDisable() {
    if (engine::Button* b = button.get()) b->onClick.RemoveListeners(this);
}

void PlaySFXOnButtonClick::OnButtonClick() { GlobalAudioPlayer::PlaySFX(SoundName(soundTypeOnClick)); }
