/*
 * Forwards voice and listener calls to the one attached output and drops them while there is none,
 * so callers need no check of their own. Play then gives -1 and IsSounding gives false.
 */
#include "engine/audio/AudioDevice.hpp"

namespace engine::AudioDevice {
namespace {
Output* gOutput = nullptr;
}  // namespace

// The pointer is borrowed and never deleted here, so attach null before the output is destroyed.
void Attach(Output* output) { gOutput = output; }
bool IsOpen() { return gOutput != nullptr; }

int Play(const AudioClip& clip, bool loop, float gain) { return gOutput ? gOutput->Play(clip, loop, gain) : -1; }
void SetGain(int voice, float gain) {
    if (gOutput) gOutput->SetGain(voice, gain);
}
void Update(int voice, float gain, float pitch, const Vector3& position, bool positional) {
    if (gOutput) gOutput->Update(voice, gain, pitch, position, positional);
}
void Pause(int voice) {
    if (gOutput) gOutput->Pause(voice);
}
void Resume(int voice) {
    if (gOutput) gOutput->Resume(voice);
}
void Stop(int voice) {
    if (gOutput) gOutput->Stop(voice);
}
void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) {
    if (gOutput) gOutput->SetListener(position, forward, up);
}
bool IsSounding(int voice) { return gOutput && gOutput->IsSounding(voice); }

}  // namespace engine::AudioDevice
