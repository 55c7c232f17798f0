/*
 * Plays one random sound at a case's first contact; isPlaying then mutes it until OnEnable.
 */
#include "weapons/shell.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "engine/Random.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(shell) {
    r.Field("shellsounds", &shell::shellsounds);
    r.Field("isPlaying", &shell::isPlaying);
}

void shell::OnCollisionEnter(const engine::Collision& /*collision*/) {
    if (isPlaying) return;
    isPlaying = true;
    if (shellsounds.empty()) return;
    // The upper bound is the list's size: three sounds ask for Range(0, 3).
    const auto& clip = shellsounds[engine::Random::Range(0, static_cast<int>(shellsounds.size()))];
    GlobalAudioPlayer::PlayGunSoundAtPosition(clip, transform()->position());
}
