#pragma once
// A click sound on a HUD or phone button.
#include "engine/Reflect.hpp"

#include <cstdint>

namespace engine {
class Button;
}

enum class ButtonSoundTypeOnClick : int32_t { MobilePhoneButtonsSound = 0, DialPadButtonSound = 1 };

class PlaySFXOnButtonClick : public engine::Component {
    SKY_COMPONENT(PlaySFXOnButtonClick, engine::Component)
public:
    ButtonSoundTypeOnClick soundTypeOnClick = ButtonSoundTypeOnClick::MobilePhoneButtonsSound;
    engine::Ref<engine::Button> button;

    void OnEnable() override;
    void OnDisable() override;
    void OnButtonClick();
    // The sound of a kind ("" for a kind without one).
    static const char* SoundName(ButtonSoundTypeOnClick kind);
};
