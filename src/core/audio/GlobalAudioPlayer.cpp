/*
 * Static entry points that look up one shared audio player on each call, drop requests that have
 * nothing to play and forward the rest. The player is kept in a single cached reference that is
 * checked for life before use, so a destroyed player is replaced by a new search.
 */
#include "core/audio/GlobalAudioPlayer.hpp"

#include "core/audio/AudioPlayer.hpp"
#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/Runtime.hpp"

namespace {
// A function-local static is built on first use, so callers do not depend on the initialization
// order of other files.
engine::Ref<Skarnel::AudioPlayer>& Cached() {
    static engine::Ref<Skarnel::AudioPlayer> player;
    return player;
}
}  // namespace

Skarnel::AudioPlayer* GlobalAudioPlayer::audioPlayer() {
    auto& cached = Cached();
    if (!cached.IsAlive()) {
        cached.Reset();
        // Only a hit is kept; while no player exists, each call searches again and returns null.
        if (auto* found = engine::FindObjectOfType<Skarnel::AudioPlayer>()) cached = found;
    }
    return cached.get();
}

void GlobalAudioPlayer::SetAudioPlayer(Skarnel::AudioPlayer* player) { Cached() = player; }

void GlobalAudioPlayer::PlaySFX(const std::string& soundName) {
    Skarnel::AudioPlayer* player = audioPlayer();
    if (!player || soundName.empty()) return;
    // Logged unforced, so the logging flags decide whether it is written; the sound is still
    // played.
    if (soundName == "FootStep") AmbrelDebugExtensions::LogError("FootStepFound");
    player->playSFX(soundName);
}

void GlobalAudioPlayer::PlaySFXAtPosition(const std::string& soundName, const engine::Vector3& position) {
    Skarnel::AudioPlayer* player = audioPlayer();
    if (!player || soundName.empty()) return;
    player->playSFXAtPosition(soundName, position);
}

void GlobalAudioPlayer::PlaySFXAtPosition(const std::string& soundName, const engine::Vector3& position,
                                          engine::Transform* parent) {
    Skarnel::AudioPlayer* player = audioPlayer();
    if (!player || soundName.empty()) return;
    player->playSFXAtPosition(soundName, position, parent);
}

void GlobalAudioPlayer::PlayGunSoundAtPosition(const engine::AudioClipPtr& clip, const engine::Vector3& position) {
    Skarnel::AudioPlayer* player = audioPlayer();
    if (!player || !clip) return;
    player->PlayGunSoundAtPosition(clip, position);
}

void GlobalAudioPlayer::PlayAudioClipAtPosition(const engine::AudioClipPtr& clip, const engine::Vector3& position) {
    PlayGunSoundAtPosition(clip, position);
}

// Unlike the effect calls, an empty name is passed on to the player.
void GlobalAudioPlayer::PlayMusic(const std::string& musicName) {
    if (Skarnel::AudioPlayer* player = audioPlayer()) player->playMusic(musicName);
}
