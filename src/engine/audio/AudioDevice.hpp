#pragma once
// The sound output over OpenAL Soft. Closed (silent) unless a front end asks for it: headless
// runs and CI never touch an audio device. Either way sources keep their own clock in game time.
// The sound libraries live in the window module with the rest of the front end (so headless runs
// never load them): Open, Close and DecodeFile are defined there; the calls below forward to
// the output it attaches, and do nothing while none is.
#include "engine/Math.hpp"
#include "engine/audio/AudioClip.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::AudioDevice {

// Tries the default device; false (and one info line) when none opens, then silent.
bool Open();
void Close();
bool IsOpen();

// What an open device does with the calls below (see them).
class Output {
public:
    virtual ~Output() = default;
    virtual int Play(const AudioClip& clip, bool loop, float gain) = 0;
    virtual void SetGain(int voice, float gain) = 0;
    virtual void Update(int voice, float gain, float pitch, const Vector3& position, bool positional) = 0;
    virtual void Pause(int voice) = 0;
    virtual void Resume(int voice) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) = 0;
    virtual bool IsSounding(int voice) = 0;
};
// The open device's output (kept by its opener), or null once it is closed.
void Attach(Output* output);

// Voices on the device; all do nothing (and Play gives -1) while it is closed or the clip has no
// playable file. A voice id stays unique after its sound ends, so a stale id touches nothing.
int Play(const AudioClip& clip, bool loop, float gain);
void SetGain(int voice, float gain);
// Gain (0..), pitch (its size; the clock already plays backwards ones forwards) and where the
// voice sounds: at `position` in the world when positional, else at the listener.
void Update(int voice, float gain, float pitch, const Vector3& position, bool positional);
void Pause(int voice);
void Resume(int voice);
void Stop(int voice);
// The ears (the front end moves them with the active listener each frame).
void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up);
// Whether the voice still sounds on the device (false for -1, stale ids and a closed device).
bool IsSounding(int voice);

// Decoded 16-bit samples of a sound file.
struct Pcm {
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;  // interleaved
};
// Decodes a WAV (SDL2's loader) or Ogg Vorbis (stb_vorbis) file by its extension.
// False with the reason in `error` when the file cannot be read or decoded.
bool DecodeFile(const std::string& path, Pcm& out, std::string& error);

}  // namespace engine::AudioDevice
