/*
 * Keeps six volume sliders, the audio mixer and the saved volumes in step. Enabling loads the
 * saved volumes into the mixer, copies them to the sliders and then listens for changes; a moved
 * slider writes to the mixer alone. The saved values are written on disable, read back from the
 * mixer. One table ties each slider to its mixer accessors, save function and key, and the loops
 * and handlers go through it.
 */
#include "core/GameAudioSettingsController.hpp"

#include "core/AudioPlayer.hpp"
#include "core/GlobalAudioPlayer.hpp"
#include "core/PlayerPrefsHandler.hpp"
#include "engine/ui/Slider.hpp"
#include "player/PlayerReport.hpp"

using G = GameAudioSettingsController;

SKY_DEFINE_COMPONENT(GameAudioSettingsController) {
    r.Field("masterVolumeSlider", &G::masterVolumeSlider);
    r.Field("vehiclesVolumeSlider", &G::vehiclesVolumeSlider);
    r.Field("sfxVolumeSlider", &G::sfxVolumeSlider);
    r.Field("environmentSoundVolumeSlider", &G::environmentSoundVolumeSlider);
    r.Field("musicVolumeSlider", &G::musicVolumeSlider);
    r.Field("fightingMusicVolumeSlider", &G::fightingMusicVolumeSlider);
    r.Method("UpdateMasterVolume", &G::UpdateMasterVolume);
    r.Method("UpdateVehicleVolume", &G::UpdateVehicleVolume);
    r.Method("UpdateSFXVolume", &G::UpdateSFXVolume);
    r.Method("UpdateEnvironmentVolume", &G::UpdateEnvironmentVolume);
    r.Method("UpdateMusicVolume", &G::UpdateMusicVolume);
    r.Method("UpdateFightingMusicVolume", &G::UpdateFightingMusicVolume);
    r.Method("SetVolumesToDefault", &G::SetVolumesToDefault);
    r.Method("Init", &G::Init);
    r.Method("UpdateMixerVolumesFromSliders", &G::UpdateMixerVolumesFromSliders);
}

namespace {

using Player = Skarnel::AudioPlayer;

// One slider, its channel on the mixer and its saved key.
struct Channel {
    // Pointers to members, so one table serves every instance; each is applied to a controller or
    // to the current mixer when used.
    G::SliderRef G::*slider;
    float (Player::*read)() const;
    void (Player::*write)(float);
    void (*save)(float);
    const char* key;
};

// The row order is a contract: the index constants below and the handler array in OnEnable count
// on it. Index 2, for example, must be the SFX row, or UpdateSFXVolume would move another channel.
const Channel kChannels[] = {
    {&G::masterVolumeSlider, &Player::MasterAudioMixerVolume, &Player::SetMasterAudioMixerVolume,
     &PlayerPrefsHandler::SetMasterVolume, "MasterVolume"},
    {&G::vehiclesVolumeSlider, &Player::VehiclesAudioMixerVolume, &Player::SetVehiclesAudioMixerVolume,
     &PlayerPrefsHandler::SetVehiclesVolume, "VehiclesVolume"},
    {&G::sfxVolumeSlider, &Player::SFXAudioMixerVolume, &Player::SetSFXAudioMixerVolume,
     &PlayerPrefsHandler::SetSFXVolume, "SFXVolume"},
    {&G::environmentSoundVolumeSlider, &Player::EnvironmentSoundAudioMixerVolume,
     &Player::SetEnvironmentSoundAudioMixerVolume, &PlayerPrefsHandler::SetEnvironmentSoundVolume,
     "EnvironmentSoundVolume"},
    {&G::musicVolumeSlider, &Player::MusicAudioMixerVolume, &Player::SetMusicAudioMixerVolume,
     &PlayerPrefsHandler::SetMusicVolume, "MusicVolume"},
    {&G::fightingMusicVolumeSlider, &Player::FightingMusicAudioMixerVolume, &Player::SetFightingMusicAudioMixerVolume,
     &PlayerPrefsHandler::SetFightingMusicVolume, "FightingMusicVolume"},
};
constexpr int kMaster = 0, kVehicles = 1, kSfx = 2, kEnvironment = 3, kMusic = 4, kFighting = 5;

Player* Mixer() { return GlobalAudioPlayer::audioPlayer(); }

// Gives an empty object when there is no mixer, so the notes can still be written.
engine::Json Volumes() {
    engine::Json out = engine::Json::object();
    if (Player* p = Mixer())
        for (const Channel& c : kChannels) out[c.key] = (p->*c.read)();
    return out;
}

}  // namespace

void G::OnEnable() {
    Init();
    PlayerReport::Note("volumes loaded", Volumes());
    for (int i = 0; i < 6; ++i) {
        // A slider may be unassigned; its channel then gets no listener but is still loaded and
        // saved.
        engine::Slider* s = (this->*kChannels[i].slider).get();
        if (!s) continue;
        static constexpr void (G::*kHandlers[6])() = {&G::UpdateMasterVolume,  &G::UpdateVehicleVolume,
                                                       &G::UpdateSFXVolume,     &G::UpdateEnvironmentVolume,
                                                       &G::UpdateMusicVolume,   &G::UpdateFightingMusicVolume};
        const auto handler = kHandlers[i];
        // The handler ignores the passed value and reads the slider itself. The second argument
        // marks this component as owner, which is how OnDisable finds the listeners to remove.
        s->onValueChanged.AddListener([this, handler](float) { (this->*handler)(); }, this);
    }
}

void G::OnDisable() {
    // Without a mixer nothing is saved, so the stored volumes stay as they were; the listeners
    // below are removed either way.
    if (Player* p = Mixer()) {
        for (const Channel& c : kChannels) c.save((p->*c.read)());
        PlayerReport::Note("volumes saved", Volumes());
    }
    for (const Channel& c : kChannels)
        if (engine::Slider* s = (this->*c.slider).get()) s->onValueChanged.RemoveListeners(this);
}

void G::Init() {
    if (Player* p = Mixer()) p->LoadSavedVolumes();
    CopyMixerToSliders();
}

// Sets the values without notifying: Init can also run while the listeners are attached, and a
// notification would write each value straight back to the mixer.
void G::CopyMixerToSliders() {
    Player* p = Mixer();
    if (!p) return;
    for (const Channel& c : kChannels)
        if (engine::Slider* s = (this->*c.slider).get()) s->SetValueWithoutNotify((p->*c.read)());
}

namespace {
void WriteChannel(const G& g, int i) {
    Player* p = Mixer();
    engine::Slider* s = (g.*kChannels[i].slider).get();
    if (!p || !s) return;
    (p->*kChannels[i].write)(s->value);
    // The mixer is read back after the write, so the note shows the volume it reports beside the
    // one the slider asked for.
    PlayerReport::Note("volume changed", {{"channel", kChannels[i].key}, {"slider", s->value},
                                           {"mixer", (p->*kChannels[i].read)()}});
}
}  // namespace

void G::UpdateMasterVolume() { WriteChannel(*this, kMaster); }
void G::UpdateVehicleVolume() { WriteChannel(*this, kVehicles); }
void G::UpdateSFXVolume() { WriteChannel(*this, kSfx); }
void G::UpdateEnvironmentVolume() { WriteChannel(*this, kEnvironment); }
void G::UpdateMusicVolume() { WriteChannel(*this, kMusic); }
void G::UpdateFightingMusicVolume() { WriteChannel(*this, kFighting); }

void G::SetVolumesToDefault() {
    // The defaults must be stored before Init, which reloads the mixer from the saved volumes and
    // then refreshes the sliders.
    PlayerPrefsHandler::SetVolumesToDefault();
    Init();
    PlayerReport::Note("volumes reset", Volumes());
}

void G::UpdateMixerVolumesFromSliders() {
    // Channels without a slider are skipped and keep their mixer volume.
    for (int i = 0; i < 6; ++i) WriteChannel(*this, i);
}
