#pragma once
// The audio module's hook into the frame: source clocks after Update, and their reset.
namespace engine {
class AudioSource;
}

namespace engine::AudioModule {

void Ensure();
// Sources that sound (or wait to) are the only ones the frame advances.
void AddSounding(AudioSource* source);
void RemoveSounding(AudioSource* source);

}  // namespace engine::AudioModule
