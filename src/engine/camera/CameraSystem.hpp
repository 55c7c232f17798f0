#pragma once
// Hooks the camera module into the frame: brains run after LateUpdate; a runtime reset
// clears the module's state (axis provider, shakes, activation order).
namespace engine {

// Registers the module with the runtime once; every entry point of the module calls it.
void EnsureCameraSystem();

}  // namespace engine
