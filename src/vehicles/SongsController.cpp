/*
 * Keeps the audio service's song, the radio panel with its cross, and isRadioActive in step as the
 * radio goes on and off. Playing and resuming end in ShowRadio(true), while stopping goes through
 * PauseRadio, which first asks CheckAllConditionsToPauseRadio and may refuse. Whether ResumeRadio
 * starts a song or continues one depends on a flag held by the audio service, not by this
 * component. Song changes wrap currentSongIndex before the playlist is read.
 */
#include "vehicles/SongsController.hpp"

#include "core/audio/AudioPlayer.hpp"
#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "population/PoliceChaseController.hpp"

#include <exception>

SKY_DEFINE_COMPONENT(SongsController) {
    using S = SongsController;
    Singleton<S>::ReflectSingleton(r);
    r.Field("songsAudioClips", &S::songsAudioClips);
    r.Field("songNameText", &S::songNameText);
    r.Field("radioCrossImage", &S::radioCrossImage);
    r.Field("currentSongIndex", &S::currentSongIndex);
    r.Field("isRadioActive", &S::isRadioActive);
    r.Method("PlaySong", &S::PlaySong);
    r.Method("ResumeRadio", &S::ResumeRadio);
    r.Method("PauseRadio", &S::PauseRadio);
    r.Method("OnDisableCallBack", &S::OnDisableCallBack);
    r.Method("OnEnableCallBack", &S::OnEnableCallBack);
    r.Method("StartCallBack", &S::StartCallBack);
    r.Method("PlayNextSong", &S::PlayNextSong);
    r.Method("PlayPreviousSong", &S::PlayPreviousSong);
    r.Method("ToggleRadio", &S::ToggleRadio);
}

namespace {
// Without a chase controller the player counts as not wanted.
int Stars() {
    PoliceChaseController* chase = PoliceChaseController::Instance();
    return chase ? chase->currentStars : 0;
}
}  // namespace

// Reads false when there is no audio service, so ResumeRadio then takes the PlaySong path.
bool SongsController::haveSongPlayedOnece() const {
    Skarnel::AudioPlayer* audio = GlobalAudioPlayer::audioPlayer();
    return audio && audio->haveSongPlayedOnce;
}

void SongsController::SetHaveSongPlayedOnece(bool value) {
    if (Skarnel::AudioPlayer* audio = GlobalAudioPlayer::audioPlayer()) audio->haveSongPlayedOnce = value;
}

// This request passes the same guard as any other pause, so a start while driving, wanted or in
// the pub leaves the radio state as it was.
void SongsController::Start() { PauseRadio(); }

// The cross is the inverse of the panel. The flag is set even when the image or the panel is
// missing, so ToggleRadio still alternates.
void SongsController::ShowRadio(bool on) {
    if (engine::Image* cross = radioCrossImage.get()) cross->gameObject()->SetActive(!on);
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::GameObject* panel = ui->radioUIControlPanel.get()) panel->SetActive(on);
    isRadioActive = on;
}

// The % operator keeps the sign of the index: with 5 songs, -1 % 5 is -1 and becomes 4, while 7
// becomes 2. The count test avoids dividing by zero.
int SongsController::WrapIndex(int index, int count) {
    if (count <= 0) return 0;
    const int wrapped = index % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

void SongsController::PlaySong() {
    // Nothing to play: the radio stays as it is rather than showing a silent song.
    if (songsAudioClips.empty()) return;
    // currentSongIndex is a public, reflected field and can hold any value here; wrapping it keeps
    // the vector access below in range.
    currentSongIndex = WrapIndex(currentSongIndex, static_cast<int>(songsAudioClips.size()));
    const engine::AudioClipPtr clip = songsAudioClips[static_cast<size_t>(currentSongIndex)];
    if (Skarnel::AudioPlayer* audio = GlobalAudioPlayer::audioPlayer()) audio->PlaySong(clip, true);
    if (engine::Text* name = songNameText.get()) name->text = clip ? clip->name : std::string();
    ShowRadio(true);
    SetHaveSongPlayedOnece(true);
    engine::Report::Note("radio played", {{"song", clip ? clip->name : std::string()},
                                          {"index", currentSongIndex},
                                          {"stars", Stars()}});
}

void SongsController::ResumeRadio() {
    if (songsAudioClips.empty()) return;
    if (!haveSongPlayedOnece()) {
        PlaySong();
        return;
    }
    // Continuing leaves currentSongIndex and the shown song name untouched.
    if (Skarnel::AudioPlayer* audio = GlobalAudioPlayer::audioPlayer()) audio->ResumeSong();
    ShowRadio(true);
    engine::Report::Note("radio resumed", {{"stars", Stars()}});
}

bool SongsController::CheckAllConditionsToPauseRadio() const {
    // A missing container or controller counts as not driving or not in the pub, so its absence
    // does not hold the radio on.
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    const bool driving = scene && scene->CurrentPlayer().State() == CurrentPlayerStateEnum::Driving;
    GameStateController* state = GameStateController::Instance();
    const bool inPub = state && state->isCurrentlyInPub;
    return !driving && Stars() <= 0 && !inPub;
}

void SongsController::PauseRadio() {
    if (!CheckAllConditionsToPauseRadio()) return;
    try {
        // The song is paused before the display changes: if that throws, the panel and
        // isRadioActive stay on and the exception ends here as a warning.
        if (Skarnel::AudioPlayer* audio = GlobalAudioPlayer::audioPlayer()) audio->PauseSong();
        ShowRadio(false);
        engine::Report::Note("radio paused", {{"stars", Stars()}});
    } catch (const std::exception&) {
        engine::Log::Warning(this, "Error While Audio Pause");
    }
}

void SongsController::OnDisableCallBack() {
    // Saved first, so the index is kept even when the pause is refused.
    PlayerPrefsHandler::SetCurrentSongIndex(currentSongIndex);
    PauseRadio();
}

void SongsController::OnEnableCallBack() {
    // A stored index from a longer playlist, or a hand-edited one, is read back into this one.
    currentSongIndex = WrapIndex(PlayerPrefsHandler::CurrentSongIndex(), static_cast<int>(songsAudioClips.size()));
    ResumeRadio();
}

void SongsController::PlayNextSong() {
    if (songsAudioClips.empty()) return;
    currentSongIndex = WrapIndex(currentSongIndex + 1, static_cast<int>(songsAudioClips.size()));
    PlaySong();
}

void SongsController::PlayPreviousSong() {
    if (songsAudioClips.empty()) return;
    currentSongIndex = WrapIndex(currentSongIndex - 1, static_cast<int>(songsAudioClips.size()));
    PlaySong();
}

void SongsController::ToggleRadio() {
    // A refused pause leaves isRadioActive true, so the next press asks to pause again instead of
    // resuming.
    if (isRadioActive) PauseRadio();
    else ResumeRadio();
}
