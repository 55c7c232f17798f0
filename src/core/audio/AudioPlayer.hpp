#pragma once
// Plays every sound of the game: named effects from the sound list, effects and gun shots
// at a world position from two fixed pools of sources, the radio song, the fighting music
// and the level music; owns the six volume channels of the mixer (decibels, -80..0).
// Survives scene loads; the rest of the game reaches it through GlobalAudioPlayer.
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioMixer.hpp"

#include <string>
#include <vector>

namespace engine {
class AudioSource;
class GameObject;
class Transform;
}  // namespace engine

namespace Skarnel {

// One entry of the sound list.
struct AudioItem {
    SKY_RECORD(AudioItem)
public:
    std::string name;
    float volume = 1;
    // Carried for the designers; playback does not consult it.
    float MinTimeBetweenCall = 0;
    bool loop = false;
    // Variants; one is picked at random per play.
    std::vector<engine::AudioClipPtr> clip;
    float lastTimePlayed = 0;
};

class AudioPlayer : public engine::Component {
    SKY_COMPONENT(AudioPlayer, engine::Component)
public:
    using SourceRef = engine::Ref<engine::AudioSource>;
    using ObjectRef = engine::Ref<engine::GameObject>;

    static inline const std::string _masterVolumeParameter = "MasterVolume";
    static inline const std::string _vehicleVolumeParameter = "VehiclesVolume";
    static inline const std::string _sfxVolumeParameter = "SFXVolume";
    static inline const std::string _environmentVolumeParameter = "EnvironmentVolume";
    static inline const std::string _musicVolumeParameter = "MusicVolume";
    static inline const std::string _fightingMusicVolumeParameter = "FightingMusic";
    static constexpr float kMinVolumeDb = -80.f;
    static constexpr float kMaxVolumeDb = 0.f;

    std::vector<AudioItem> AudioList;
    std::vector<SourceRef> audioSourcesList_3DSound;
    ObjectRef fireSoundParent;
    int audioSourcesList_FireSound_Count = 50;
    std::vector<SourceRef> fireAudioSourceList3D;
    int audioSourcesList_3DSound_Count = 100;
    SourceRef source;
    float musicVolume = 1;
    float sfxVolume = 1;
    engine::AudioMixerGroup* masterAudioMixer = nullptr;
    engine::AudioMixerGroup* vehiclesAudioMixer = nullptr;
    engine::AudioMixerGroup* sfxAudioMixer = nullptr;
    engine::AudioMixerGroup* environmentSoundAudioMixer = nullptr;
    engine::AudioMixerGroup* musicAudioMixer = nullptr;
    engine::AudioMixerGroup* fightingMusicAudioMixer = nullptr;
    ObjectRef music;
    // Read and set by the vehicle radio.
    bool haveSongPlayedOnce = false;
    ObjectRef songAudioSourceObject;
    SourceRef songAudioSource;
    ObjectRef fightingMusicAudioSourceObject;
    SourceRef fightingMusicAudioSource;

    // Mixer volumes in decibels; writes are limited to -80..0, reads give 0 without the parameter.
    float MasterAudioMixerVolume() const;
    void SetMasterAudioMixerVolume(float db);
    float VehiclesAudioMixerVolume() const;
    void SetVehiclesAudioMixerVolume(float db);
    float SFXAudioMixerVolume() const;
    void SetSFXAudioMixerVolume(float db);
    float EnvironmentSoundAudioMixerVolume() const;
    void SetEnvironmentSoundAudioMixerVolume(float db);
    float MusicAudioMixerVolume() const;
    void SetMusicAudioMixerVolume(float db);
    float FightingMusicAudioMixerVolume() const;
    void SetFightingMusicAudioMixerVolume(float db);

    // The six saved volumes (or their defaults) into the mixer.
    void LoadSavedVolumes();

    // Every entry of the name, non-positional.
    void playSFX(const std::string& soundName);
    // Every entry of the name at a point, from the effect pool; under `parent` when given.
    // Returns the source of the last entry played (null when none matched).
    engine::AudioSource* playSFXAtPosition(const std::string& soundName, const engine::Vector3& position,
                                           engine::Transform* parent = nullptr);
    engine::AudioSource* PlayGunSoundAtPosition(const engine::AudioClipPtr& clip, const engine::Vector3& position);
    void playSFXAudioClip(const engine::AudioClipPtr& clip, bool loop);
    void playMusic(const std::string& musicName);

    void PlaySong(const engine::AudioClipPtr& clip, bool loop);
    void PauseSong();
    void ResumeSong();
    void PlayFightingMusic(const engine::AudioClipPtr& clip, bool loop);
    void PauseFightingMusic();
    void ResumeFightingMusic();

    // Pool sources free (inactive) right now.
    int FreeEffectSources() const;
    int FreeGunShotSources() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Slot {
        float returnAt = -1;  // game time; < 0: no timer (looping, or free)
        bool lent = false;    // in the pool's lent list, which the frame services
    };
    enum class Pool { Effect, GunShot };

    void BuildPool(Pool pool);
    engine::AudioSource* MakePooledSource(Pool pool, int number);
    int TakeSlot(Pool pool);
    void ReturnToPool(Pool pool, int index);
    void Lend(Pool pool, int index);
    void ServicePool(Pool pool);
    engine::Transform* PoolParent(Pool pool) const;
    std::vector<SourceRef>& Sources(Pool pool) { return pool == Pool::Effect ? audioSourcesList_3DSound : fireAudioSourceList3D; }
    std::vector<Slot>& Slots(Pool pool) { return pool == Pool::Effect ? effectSlots_ : gunSlots_; }
    std::vector<int>& Lent(Pool pool) { return pool == Pool::Effect ? effectLent_ : gunLent_; }
    engine::AudioSource* MakeCarrier(const char* name, ObjectRef& carrier, engine::AudioMixerGroup* output);

    float ReadVolume(engine::AudioMixerGroup* group, const std::string& parameter) const;
    void WriteVolume(engine::AudioMixerGroup* group, const std::string& parameter, float db);

    std::vector<Slot> effectSlots_;
    std::vector<Slot> gunSlots_;
    std::vector<int> effectLent_;
    std::vector<int> gunLent_;
    bool poolsBuilt_ = false;
    bool duplicate_ = false;
};

}  // namespace Skarnel
