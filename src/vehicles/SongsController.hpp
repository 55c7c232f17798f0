#pragma once
// The radio: a looping playlist on the audio service's song source, played while the player
// drives or is wanted. The wanted level switches it on with a star and lets it stop when the
// last star goes; stopping is refused while the player drives, is wanted or is in the pub.
// The driving panel switches it on and off with itself (`VehicleControlsUiController`); its
// next, previous and on/off buttons sit on that panel. The song index is saved, and a saved
// index is always read back into the playlist; an empty playlist plays nothing.
#include "core/base/Singleton.hpp"
#include "engine/audio/AudioClip.hpp"

#include <vector>

namespace engine {
class Image;
class Text;
}  // namespace engine

class SongsController : public Singleton<SongsController> {
    SKY_COMPONENT(SongsController, Singleton<SongsController>)
public:
    std::vector<engine::AudioClipPtr> songsAudioClips;
    engine::Ref<engine::Text> songNameText;
    engine::Ref<engine::Image> radioCrossImage;
    int currentSongIndex = 0;
    bool isRadioActive = true;

    // Whether a song has started since the audio service was made (kept by the service).
    bool haveSongPlayedOnece() const;
    void SetHaveSongPlayedOnece(bool value);

    // The current song from its start, looping.
    void PlaySong();
    void ResumeRadio();
    // Only while the player is on foot, not wanted and not in the pub.
    void PauseRadio();
    bool CheckAllConditionsToPauseRadio() const;
    // The saved song index (wrapped into the playlist), then the radio on.
    void OnEnableCallBack();
    // The song index is kept for the next time, then the radio pauses.
    void OnDisableCallBack();
    void StartCallBack() { PlaySong(); }
    // The HUD's buttons: the next and previous song from their start, wrapping round the
    // playlist; the radio button switches it off or on (off is refused while driving).
    void PlayNextSong();
    void PlayPreviousSong();
    void ToggleRadio();
    // An index taken into 0..count-1 (0 for an empty playlist).
    static int WrapIndex(int index, int count);

    // The radio is off when the level starts.
    void Start() override;

private:
    void ShowRadio(bool on);
};
