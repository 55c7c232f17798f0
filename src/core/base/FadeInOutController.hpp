#pragma once
// Blacks the screen out and back in around every change of place. Once black, a fade may
// show the loading panel: a random picture over which a continue button appears after a
// delay; game time stands still while the panel is up. One fade routine at a time.
//
// The fade image's alpha follows the animator's two states ("ScreenFadeIn" 0 to 1,
// "ScreenFadeOut" 1 to 0) by their normalised time, so the state lengths are the fade
// durations. The animator runs on real time: fades must work while game time is stopped.
#include "core/base/Singleton.hpp"
#include "engine/Math.hpp"

#include <functional>
#include <vector>

namespace engine {
class Animator;
class Button;
class Image;
}  // namespace engine

class FadeInOutController : public Singleton<FadeInOutController> {
    SKY_COMPONENT(FadeInOutController, Singleton<FadeInOutController>)
public:
    static constexpr const char* kFadeInState = "ScreenFadeIn";
    static constexpr const char* kFadeOutState = "ScreenFadeOut";

    engine::Ref<engine::Image> screenFadeImage;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> loadingPanel;
    // The continue button on the loading panel; bound to DisableBackground in the scene.
    engine::Ref<engine::Button> tapToContinueText;
    std::vector<engine::Ref<engine::GameObject>> backgroundsInstances;
    // Real seconds a fade waits for black before it goes on regardless (and says so).
    float fadeTimeOut = 3.f;

    // Stops the running fade and starts a new one. The fade time is accepted and unused:
    // the animation states set the durations.
    void AutoFadeInOut(float fadeTime, float waitInBlack, bool showBackgrounds);
    // Shows the loading panel (and stops game time); the button after `buttonDelay` real
    // seconds when asked for.
    void EnableBackground(float buttonDelay, bool showButtonAfterDelay);
    // The tap on the continue button: time runs again, and the panel goes behind a fade.
    void DisableBackground();
    // A fade-out without the animation, for scene controls.
    void StartFadingOut(float fadeTime, bool startBlack, float waitInBlack);

    // Whether the loading panel is active in the scene (false without a fader).
    static bool IsLoadingPanelShown();
    // Black: the fade-in state has played to its end, or the image is (nearly) opaque.
    bool ScreenIsBlack() const;
    bool IsFading() const { return autoFadeInOutCoroutineReference.IsRunning(); }
    int RandomBackgroundIndex() const { return randomBackgroundIndex; }

    void Awake() override;
    void LateUpdate() override;

private:
    engine::Routine AutoFadeRoutine(float waitInBlack, bool showBackgrounds);
    engine::Routine FadingOutRoutine(float fadeTime, float waitInBlack);
    engine::Routine RealTimeCall(float seconds, std::function<void()> fn);
    void PlayFade(bool fadeIn);
    void ApplyAnimatedAlpha();
    void SetImageAlpha(float alpha);
    void AfterRealTime(float seconds, std::function<void()> fn);

    engine::Color tempColor{1, 1, 1, 1};
    engine::RoutineHandle autoFadeInOutCoroutineReference;
    engine::RoutineHandle fadingOutCoroutineInstance;
    int randomBackgroundIndex = 0;
    // The animator's states drive the image; a manual fade-out takes it over.
    bool animatedFade = true;
};
