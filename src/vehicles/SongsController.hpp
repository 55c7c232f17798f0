#pragma once
// The radio: a looping playlist on the audio service's song source, played while the player
// drives or is wanted. The wanted level switches it on with a star and lets it stop when the
// last star goes; stopping is refused while the player drives, is wanted or is in the pub.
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
    // The song index is kept for the next time, then the radio pauses.
    void OnDisableCallBack();

    // The radio is off when the level starts.
    void Start() override;

private:
    void ShowRadio(bool on);
};
