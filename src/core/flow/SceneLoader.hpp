#pragma once
// The scene loader of the loading screen: loads the next scene in the background with its
// activation held back, runs a loading bar and a percentage text over a fixed time, and lets
// the scene switch once loading has reached 90 percent, the time has passed and the player
// has tapped to continue; the continue control shows only from the moment a tap can act. The gameplay scene reloads itself through one after a death.
#include "engine/Reflect.hpp"
#include "engine/SceneManager.hpp"

#include <string>

namespace engine {
class Image;
class Text;
}  // namespace engine

class SceneLoader : public engine::Component {
    SKY_COMPONENT(SceneLoader, engine::Component)
public:
    std::string sceneName_s;
    engine::Ref<engine::Image> loadingBar_I;
    engine::Ref<engine::Text> loadingValue_T;
    // Start loading as soon as the loader's scene starts.
    bool executeInStart = false;
    // Activation allowed; set by tapping to continue.
    bool autoLoadNextSceneOnComplete = false;
    // The continue control (its button and the line saying the game waits for it), shown only
    // once a tap can act: the load at 90 percent and the bar's time passed. May be unset.
    engine::Ref<engine::GameObject> continueControl;
    // Seconds of game time the bar runs.
    float waitTimeToLoad = 5.f;
    // Game seconds since the loader was enabled.
    float sceneLoaderEnabledTime = 0.f;

    void LoadScene();
    void LoadScene(const std::string& sceneName);
    // Loads with the mode; this form alone hides the loader once the load is done.
    void LoadScene(const std::string& sceneName, engine::LoadSceneMode mode);
    void TapToContinue();
    bool IsLoading() const { return loading.IsRunning(); }

    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine LoadingRoutine(engine::LoadSceneMode mode, const char* label, bool hideWhenDone);
    engine::RoutineHandle loading;
};
