#pragma once
// The static way to the audio player by sound name or clip, without holding a reference.
// Every call is a no-op when no audio player exists.
#include "engine/Math.hpp"
#include "engine/audio/AudioClip.hpp"

#include <string>

namespace engine {
class Transform;
}
namespace Skarnel {
class AudioPlayer;
}

class GlobalAudioPlayer {
public:
    // The cached audio player; when unset, the loaded scenes are searched and the result kept.
    static Skarnel::AudioPlayer* audioPlayer();
    static void SetAudioPlayer(Skarnel::AudioPlayer* player);

    static void PlaySFX(const std::string& soundName);
    static void PlaySFXAtPosition(const std::string& soundName, const engine::Vector3& position);
    static void PlaySFXAtPosition(const std::string& soundName, const engine::Vector3& position,
                                  engine::Transform* parent);
    static void PlayGunSoundAtPosition(const engine::AudioClipPtr& clip, const engine::Vector3& position);
    static void PlayAudioClipAtPosition(const engine::AudioClipPtr& clip, const engine::Vector3& position);
    static void PlayMusic(const std::string& musicName);
};
