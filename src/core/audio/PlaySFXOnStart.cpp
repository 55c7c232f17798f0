/*
 * Plays one named sound at the object's position on Start; an empty name plays nothing.
 */
#include "core/audio/PlaySFXOnStart.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(PlaySFXOnStart) { r.Field("sfx", &PlaySFXOnStart::sfx); }

void PlaySFXOnStart::Start() { GlobalAudioPlayer::PlaySFXAtPosition(sfx, transform()->position()); }
