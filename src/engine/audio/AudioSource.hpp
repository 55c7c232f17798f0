#pragma once
// A sound emitter. Its clock runs in game time scaled by its pitch, device or not:
// a clip of length L ends after L / pitch seconds of game time, and a time scale of 0
// holds every source where it is.
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioMixer.hpp"

#include <vector>

namespace engine {

enum class AudioRolloffMode { Logarithmic, Linear, Custom };

class AudioSource final : public Component {
    SKY_COMPONENT(AudioSource, Component)
public:
    AudioSource();

    AudioClipPtr clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    bool ignoreListenerPause = false;
    float spatialBlend = 0;  // 0 flat, 1 fully positional
    float minDistance = 1;
    float maxDistance = 500;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float dopplerLevel = 1;
    float panStereo = 0;
    int priority = 128;
    AudioMixerGroup* outputAudioMixerGroup = nullptr;

    // Starts the clip from the beginning (restarts it when playing). No clip: reported, nothing plays.
    void Play();
    void PlayDelayed(float seconds);
    // Plays a clip over whatever plays, without touching `clip`; it ends on its own time.
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.f);
    // Stops the clip and every one-shot.
    void Stop();
    // Holds the clip and the one-shots where they are.
    void Pause();
    void UnPause();

    // The clip or a one-shot is sounding (false while paused).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Position in the clip, seconds.
    float time() const { return time_; }
    // Clamped into the clip.
    void SetTime(float seconds);
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

    // Gain after mute, the mixer group chain, the listener and distance (0..).
    float EffectiveVolume() const;

    // A source at a point that plays a clip once and removes itself (positional).
    static void PlayClipAtPoint(const AudioClipPtr& clip, const Vector3& position, float volume = 1.f);

    // Advances the clocks by `dt` seconds of game time (the module calls it each frame).
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~AudioSource() override;

    // The clip or a one-shot plays, waits for its delay or is paused.
    bool sounding() const { return playing_ || !oneShots_.empty(); }

private:
    friend struct AudioSourceList;
    struct Voice {
        AudioClipPtr clip;
        float time = 0;
        float volumeScale = 1;
        int device = -1;
        uint64_t startFrame = 0;
    };
    void StartMain();
    void HaltMain();
    uint64_t StartFrame() const;

    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    float delay_ = 0;
    int device_ = -1;
    uint64_t startFrame_ = 0;
    std::vector<Voice> oneShots_;
    bool listed_ = false;  // in the audio module's list of sounding sources
};

}  // namespace engine
