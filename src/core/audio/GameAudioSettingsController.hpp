#pragma once
// The settings panel's six volume sliders over the mixer channels of the audio player. The
// volumes live in the mixer while the panel is open and are saved only when it closes.
#include "engine/Reflect.hpp"

namespace engine {
class Slider;
}

class GameAudioSettingsController : public engine::Component {
    SKY_COMPONENT(GameAudioSettingsController, engine::Component)
public:
    using SliderRef = engine::Ref<engine::Slider>;
    SliderRef masterVolumeSlider, vehiclesVolumeSlider, sfxVolumeSlider, environmentSoundVolumeSlider,
        musicVolumeSlider, fightingMusicVolumeSlider;

    void OnEnable() override;
    void OnDisable() override;

    void UpdateMasterVolume();
    void UpdateVehicleVolume();
    void UpdateSFXVolume();
    void UpdateEnvironmentVolume();
    void UpdateMusicVolume();
    void UpdateFightingMusicVolume();
    // The reset button: the saved volumes forgotten, the defaults in the mixer and on the sliders.
    void SetVolumesToDefault();
    void Init();
    void UpdateMixerVolumesFromSliders();

private:
    void CopyMixerToSliders();
};
