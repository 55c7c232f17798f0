#pragma once
// The audio module's hook into the frame: source clocks after Update, and their reset.
namespace engine::AudioModule {

void Ensure();

}  // namespace engine::AudioModule
