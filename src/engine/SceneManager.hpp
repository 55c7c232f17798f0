#pragma once
// Loading scenes by name: single or additive, at once or in the background.
#include "engine/AsyncOperation.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"

#include <string>

namespace engine {

enum class LoadSceneMode { Single, Additive };

namespace SceneManager {

// Inside a frame the swap happens at the end of that frame; outside one, at once.
// A missing scene is an error and changes nothing. Returns false when the scene is missing.
bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
// Reads and parses in the background; progress reaches 0.9 at the next frame and stops
// there until allowSceneActivation is true; then the scene is built and the operation done.
// Null when the scene does not exist.
AsyncOperationPtr LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
// Removes an additive scene and its objects.
bool UnloadScene(const Scene& scene);
Scene GetActiveScene();
bool SetActiveScene(const Scene& scene);
Scene GetSceneByName(const std::string& name);
int sceneCount();
// Loads the active scene again by name.
bool ReloadActiveScene();
bool IsLoading();

// (previous active scene, new active scene)
Event<Scene, Scene>& activeSceneChanged();
Event<Scene, LoadSceneMode>& sceneLoaded();
Event<Scene>& sceneUnloaded();

}  // namespace SceneManager
}  // namespace engine
