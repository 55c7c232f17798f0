#pragma once
// The sound output. Closed (silent) unless a front end asks for it: headless runs and CI
// never touch an audio device. Either way sources keep their own clock in game time.
#include "engine/audio/AudioClip.hpp"

namespace engine::AudioDevice {

// Tries SDL2_mixer's default device; false (and an info log) when none opens, then silent.
bool Open();
void Close();
bool IsOpen();

// Voices on the device; all do nothing (and Play gives -1) while it is closed or the clip has no playable file.
int Play(const AudioClip& clip, bool loop, float gain);
void SetGain(int voice, float gain);
void Pause(int voice);
void Resume(int voice);
void Stop(int voice);

}  // namespace engine::AudioDevice
