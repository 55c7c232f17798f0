/*
 * Ties the panel's sliders to the mixer and to the saved volumes through one table, kChannels. On
 * enable the saved volumes go into the mixer, the mixer is copied to the sliders, and after that
 * the listeners are attached. From then on a moved slider writes straight to its channel. On
 * disable the values are read back from the mixer, not from the sliders, and saved. Without an
 * audio player nothing is loaded, written or saved.
 */
#include "core/audio/GameAudioSettingsController.hpp"

#include "core/audio/AudioPlayer.hpp"
#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/ui/Slider.hpp"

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

// One slider, its channel on the mixer and its saved key. Plain functions rather than
// member-function pointers: the sanitized build garbles calls through tables of those.
struct Channel {
    G::SliderRef G::*slider;
    float (*read)(const Player&);
    void (*write)(Player&, float);
    void (*save)(float);
    // Here the key only labels values in the notes; saving goes through the function above. It
    // need not match the mixer parameter: "FightingMusicVolume" here is "FightingMusic" there.
    const char* key;
};

// Row order matters: the constants below and the loops that count to 6 index this table, so a row
// added or moved means changing those too.
const Channel kChannels[] = {
    {&G::masterVolumeSlider, [](const Player& p) { return p.MasterAudioMixerVolume(); },
     [](Player& p, float v) { p.SetMasterAudioMixerVolume(v); }, &PlayerPrefsHandler::SetMasterVolume, "MasterVolume"},
    {&G::vehiclesVolumeSlider, [](const Player& p) { return p.VehiclesAudioMixerVolume(); },
     [](Player& p, float v) { p.SetVehiclesAudioMixerVolume(v); }, &PlayerPrefsHandler::SetVehiclesVolume,
     "VehiclesVolume"},
    {&G::sfxVolumeSlider, [](const Player& p) { return p.SFXAudioMixerVolume(); },
     [](Player& p, float v) { p.SetSFXAudioMixerVolume(v); }, &PlayerPrefsHandler::SetSFXVolume, "SFXVolume"},
    {&G::environmentSoundVolumeSlider, [](const Player& p) { return p.EnvironmentSoundAudioMixerVolume(); },
     [](Player& p, float v) { p.SetEnvironmentSoundAudioMixerVolume(v); },
     &PlayerPrefsHandler::SetEnvironmentSoundVolume, "EnvironmentSoundVolume"},
    {&G::musicVolumeSlider, [](const Player& p) { return p.MusicAudioMixerVolume(); },
     [](Player& p, float v) { p.SetMusicAudioMixerVolume(v); }, &PlayerPrefsHandler::SetMusicVolume, "MusicVolume"},
    {&G::fightingMusicVolumeSlider, [](const Player& p) { return p.FightingMusicAudioMixerVolume(); },
     [](Player& p, float v) { p.SetFightingMusicAudioMixerVolume(v); }, &PlayerPrefsHandler::SetFightingMusicVolume,
     "FightingMusicVolume"},
};
constexpr int kMaster = 0, kVehicles = 1, kSfx = 2, kEnvironment = 3, kMusic = 4, kFighting = 5;

Player* Mixer() { return GlobalAudioPlayer::audioPlayer(); }

// Reads the current mixer values, so call it after the change to be reported. The object is empty
// when there is no player.
engine::Json Volumes() {
    engine::Json out = engine::Json::object();
    if (Player* p = Mixer())
        for (const Channel& c : kChannels) out[c.key] = c.read(*p);
    return out;
}

// Passes the slider value on as decibels with no conversion. The note carries the value read back
// as well, since the setter limits writes to -80..0: a slider at 5 would be reported with the
// mixer at 0.
void WriteChannel(const G& g, int i) {
    Player* p = Mixer();
    engine::Slider* s = (g.*kChannels[i].slider).get();
    if (!p || !s) return;
    kChannels[i].write(*p, s->value);
    GameSignals::PlayerNoteRequested().Invoke("volume changed", {{"channel", kChannels[i].key}, {"slider", s->value},
                                           {"mixer", kChannels[i].read(*p)}});
}

}  // namespace

void G::OnEnable() {
    Init();
    GameSignals::PlayerNoteRequested().Invoke("volumes loaded", Volumes());
    // The index is captured by value because each listener outlives the loop. The trailing `this`
    // is the owner under which OnDisable removes them.
    for (int i = 0; i < 6; ++i)
        if (engine::Slider* s = (this->*kChannels[i].slider).get())
            s->onValueChanged.AddListener([this, i](float) { WriteChannel(*this, i); }, this);
}

void G::OnDisable() {
    if (Player* p = Mixer()) {
        for (const Channel& c : kChannels) c.save(c.read(*p));
        GameSignals::PlayerNoteRequested().Invoke("volumes saved", Volumes());
    }
    // Runs with or without a player. Listeners left behind would be joined by a second set on the
    // next enable, and each change would then be written twice.
    for (const Channel& c : kChannels)
        if (engine::Slider* s = (this->*c.slider).get()) s->onValueChanged.RemoveListeners(this);
}

// The mixer is loaded first because the sliders are filled from it, not from the saved values.
void G::Init() {
    if (Player* p = Mixer()) p->LoadSavedVolumes();
    CopyMixerToSliders();
}

void G::CopyMixerToSliders() {
    Player* p = Mixer();
    if (!p) return;
    // Set without notifying, since a reset runs this with the listeners attached and a
    // notification would write each slider back into the mixer.
    for (const Channel& c : kChannels)
        if (engine::Slider* s = (this->*c.slider).get()) s->SetValueWithoutNotify(c.read(*p));
}


// These six are registered by name above and take the same path as the listeners, reading the
// slider's value at the time of the call.
void G::UpdateMasterVolume() { WriteChannel(*this, kMaster); }
void G::UpdateVehicleVolume() { WriteChannel(*this, kVehicles); }
void G::UpdateSFXVolume() { WriteChannel(*this, kSfx); }
void G::UpdateEnvironmentVolume() { WriteChannel(*this, kEnvironment); }
void G::UpdateMusicVolume() { WriteChannel(*this, kMusic); }
void G::UpdateFightingMusicVolume() { WriteChannel(*this, kFighting); }

void G::SetVolumesToDefault() {
    // The saved values must be reset before Init, which reloads the mixer from them.
    PlayerPrefsHandler::SetVolumesToDefault();
    Init();
    GameSignals::PlayerNoteRequested().Invoke("volumes reset", Volumes());
}

void G::UpdateMixerVolumesFromSliders() {
    for (int i = 0; i < 6; ++i) WriteChannel(*this, i);
}
