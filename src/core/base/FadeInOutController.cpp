/*
 * Fades the screen to black and back and swaps a loading panel in or out while it is dark. Two
 * mechanisms write the same image alpha: PlayFade starts an animator state whose progress
 * LateUpdate copies into the image, while StartFadingOut lowers the alpha in a routine;
 * animatedFade tells which one is in charge. AutoFadeInOut runs the animated sequence and can open
 * the panel through EnableBackground. DisableBackground reverses that with a second fade, hiding
 * the panel once the image is dark.
 */
#include "core/base/FadeInOutController.hpp"

#include "engine/Report.hpp"

#include "core/audio/AudioPlayer.hpp"
#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/CoroutineExtensions.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/GameStateController.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(FadeInOutController) {
    using F = FadeInOutController;
    Singleton<F>::ReflectSingleton(r);
    r.Field("screenFadeImage", &F::screenFadeImage);
    r.Field("animator", &F::animator);
    r.Field("loadingPanel", &F::loadingPanel);
    r.Field("tapToContinueText", &F::tapToContinueText);
    r.Field("backgroundsInstances", &F::backgroundsInstances);
    r.Field("fadeTimeOut", &F::fadeTimeOut);
    r.Method("DisableBackground", &F::DisableBackground);
}

namespace {
// Close enough to opaque that nobody sees through; a fade never has to hit 1 exactly.
constexpr float kBlackAlpha = 0.99f;

// Accepts null, so callers can pass the content of an unset or expired Ref directly.
void SetActive(engine::GameObject* go, bool value) {
    if (go) go->SetActive(value);
}
}  // namespace

void FadeInOutController::Awake() {
    Singleton<FadeInOutController>::Awake();
    // Fades run while the game clock is stopped (loading panel, pause).
    if (animator) animator->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
}

bool FadeInOutController::IsLoadingPanelShown() {
    FadeInOutController* fader = Instance();
    return fader && fader->loadingPanel && fader->loadingPanel->activeInHierarchy();
}

bool FadeInOutController::ScreenIsBlack() const {
    // The animator counts only while it drives the fade. After StartFadingOut it may still rest in
    // a finished fade-in state, which would report black over a clearing screen.
    if (animatedFade && animator && animator->isInitialized()) {
        engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        // The end of the state is enough, even if the image has not received its final alpha yet
        // or there is no image.
        if (info.IsName(kFadeInState) && info.normalizedTime >= 1.f) return true;
    }
    return screenFadeImage && screenFadeImage->color.a >= kBlackAlpha;
}

void FadeInOutController::SetImageAlpha(float alpha) {
    if (!screenFadeImage) return;
    screenFadeImage->color.a = alpha;
}

void FadeInOutController::PlayFade(bool fadeIn) {
    animatedFade = true;
    if (!animator) {
        engine::Log::WarningOnce("fade-animator", "the screen fader has no animator; fading at once");
        SetImageAlpha(fadeIn ? 1.f : 0.f);
        return;
    }
    // Start from the blackness on screen, so a fade that interrupts another does not flash.
    float alpha = screenFadeImage ? std::clamp(screenFadeImage->color.a, 0.f, 1.f) : 0.f;
    // The last argument is the starting progress. At alpha 0.3 a fade in starts at 0.3 and a fade
    // out at 0.7; ApplyAnimatedAlpha turns either back into 0.3, so there is no jump.
    animator->Play(fadeIn ? kFadeInState : kFadeOutState, 0, fadeIn ? alpha : 1.f - alpha);
}

void FadeInOutController::ApplyAnimatedAlpha() {
    if (!animatedFade || !animator || !animator->isInitialized()) return;
    engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    // Progress can pass 1 after a state has finished, so it is limited before it becomes an alpha.
    // In a state other than the two fades, the alpha is left alone.
    float t = std::clamp(info.normalizedTime, 0.f, 1.f);
    if (info.IsName(kFadeInState))
        SetImageAlpha(t);
    else if (info.IsName(kFadeOutState))
        SetImageAlpha(1.f - t);
}

void FadeInOutController::LateUpdate() { ApplyAnimatedAlpha(); }

void FadeInOutController::AutoFadeInOut(float /*fadeTime*/, float waitInBlack, bool showBackgrounds) {
    // Stopping the earlier routine drops its remaining steps, so two sequences do not restart the
    // animator against each other. A button delay already begun through the shared host goes on.
    if (autoFadeInOutCoroutineReference.IsRunning()) StopCoroutine(autoFadeInOutCoroutineReference);
    autoFadeInOutCoroutineReference = StartCoroutine(AutoFadeRoutine(waitInBlack, showBackgrounds));
}

engine::Routine FadeInOutController::AutoFadeRoutine(float waitInBlack, bool showBackgrounds) {
    PlayFade(true);
    const float started = engine::Time::realtimeSinceStartup();
    while (!ScreenIsBlack()) {
        // Measured in real time, so a stopped game clock cannot stretch the wait. With neither an
        // animator nor an image the screen never counts as black, and this limit is what ends the
        // loop.
        if (engine::Time::realtimeSinceStartup() - started >= fadeTimeOut) {
            engine::Log::Warning(this, "the screen did not turn black in time; the fade goes on");
            break;
        }
        co_await engine::WaitForEndOfFrame();
    }
    if (showBackgrounds) {
        // Here waitInBlack is the delay before the continue button appears; the fade back starts
        // after a fixed second, with the panel already up.
        EnableBackground(waitInBlack, true);
        co_await engine::WaitForSecondsRealtime(1.f);
    } else if (waitInBlack > 0.f) {
        co_await engine::WaitForSecondsRealtime(waitInBlack);
    }
    PlayFade(false);
}

// The callback is taken by value so that the routine owns it across the wait; a reference could
// dangle once the caller has returned.
engine::Routine FadeInOutController::RealTimeCall(float seconds, std::function<void()> fn) {
    co_await engine::WaitForSecondsRealtime(seconds);
    fn();
}

// With the shared host present, the pending call depends on that host's object and not on this
// fader's.
void FadeInOutController::AfterRealTime(float seconds, std::function<void()> fn) {
    if (CoroutineExtensions* host = CoroutineExtensions::Instance())
        host->ReturnEventAfterTime_RealTime(seconds, std::move(fn));
    else
        StartCoroutine(RealTimeCall(seconds, std::move(fn)));
}

void FadeInOutController::EnableBackground(float buttonDelay, bool showButtonAfterDelay) {
    // The engine keeps assets until the process ends; there is nothing to free here.
    if (GameStateController* state = GameStateController::Instance()) state->IsTimeScalePaused = true;
    // The pause flag is set before this exit, so a repeated call pauses again but picks no new
    // picture and starts no second button delay.
    if (loadingPanel && loadingPanel->activeInHierarchy()) return;

    for (auto& background : backgroundsInstances) SetActive(background.get(), false);
    const int count = static_cast<int>(backgroundsInstances.size());
    // Kept in a member because DisableBackground has to hide the same picture later.
    randomBackgroundIndex = count > 0 ? engine::Random::Range(0, count) : 0;
    if (tapToContinueText) SetActive(tapToContinueText->gameObject(), false);

    if (showButtonAfterDelay) {
        // The callback captures this handle and not the fader, so it can run after the fader is
        // gone.
        engine::Ref<engine::Button> button = tapToContinueText;
        AfterRealTime(buttonDelay, [button] {
            // The button may be gone by then.
            if (engine::Button* b = button.get()) {
                SetActive(b->gameObject(), true);
                // A scripted player waits for this before tapping on.
                engine::Report::Note("loading continue shown");
            }
        });
    }

    if (!loadingPanel) engine::Log::WarningOnce("fade-panel", "the screen fader has no loading panel");
    SetActive(loadingPanel.get(), true);
    if (count > 0)
        SetActive(backgroundsInstances[randomBackgroundIndex].get(), true);
    else
        engine::Log::WarningOnce("fade-backgrounds", "the loading panel has no background pictures");
    if (Skarnel::AudioPlayer* audio = GlobalAudioPlayer::audioPlayer()) audio->ResumeFightingMusic();
}

// The order matters: the pause is lifted first, because the wait for a black image advances with
// physics steps and a paused game would hold it. The fade to black then starts, and the panel goes
// away behind it.
void FadeInOutController::DisableBackground() {
    if (GameStateController* state = GameStateController::Instance()) state->IsTimeScalePaused = false;
    if (tapToContinueText) SetActive(tapToContinueText->gameObject(), false);

    AutoFadeInOut(1.f, 1.f, false);

    engine::Ref<engine::GameObject> panel = loadingPanel;
    // Stays unset when the index matches no picture, as with an empty list; hide then skips it.
    engine::Ref<engine::GameObject> shown;
    if (randomBackgroundIndex >= 0 && randomBackgroundIndex < static_cast<int>(backgroundsInstances.size()))
        shown = backgroundsInstances[randomBackgroundIndex];
    // Holds its own handles, so a later EnableBackground that picks another index does not change
    // which picture gets hidden.
    auto hide = [panel, shown] {
        SetActive(panel.get(), false);
        SetActive(shown.get(), false);
        if (Skarnel::AudioPlayer* audio = GlobalAudioPlayer::audioPlayer()) audio->PauseFightingMusic();
    };
    if (CoroutineExtensions* host = CoroutineExtensions::Instance()) {
        // This fires at alpha 0.95, or at once if the image is already that dark. The full second
        // that AutoFadeRoutine then stays black gives the panel time to go before the picture
        // returns.
        host->ReturnEventWhenScreenIsBlack(screenFadeImage.get(), hide);
    } else {
        engine::Log::WarningOnce("fade-host", "no routine host in the scene; the loading panel hides at once");
        hide();
    }

    GameStateController* state = GameStateController::Instance();
    int firstOpenLevel = state ? state->cutSceneLevelsToAutoStart : 1;
    // If cutSceneLevelsToAutoStart is 3, levels below 3 send no request and level 3 is the first
    // that does. Without a game state the threshold is 1.
    if (PlayerPrefsHandler::CurrentLevel() >= firstOpenLevel)
        GameSignals::InterstitialRequested().Invoke(true, false);
}

void FadeInOutController::StartFadingOut(float fadeTime, bool startBlack, float waitInBlack) {
    // Takes the alpha away from the animator; otherwise LateUpdate would overwrite what the
    // routine writes.
    animatedFade = false;
    // A fade of 0.016 seconds or less has a step above 1, so it starts from full black and clears
    // in a single step.
    if (fadeTime <= 0.016f || startBlack) {
        tempColor.a = 1.f;
        if (screenFadeImage) screenFadeImage->color = tempColor;
    }
    if (fadingOutCoroutineInstance.IsRunning()) StopCoroutine(fadingOutCoroutineInstance);
    fadingOutCoroutineInstance = StartCoroutine(FadingOutRoutine(fadeTime, waitInBlack));
}

engine::Routine FadeInOutController::FadingOutRoutine(float fadeTime, float waitInBlack) {
    if (waitInBlack > 0.f) co_await engine::WaitForSecondsRealtime(waitInBlack);
    // One step per frame, sized for 60 frames a second.
    const float step = fadeTime > 0.f ? (1.f / fadeTime) * (1.f / 60.f) : 1.f;
    while (screenFadeImage && screenFadeImage->color.a > 0.f) {
        co_await engine::WaitForEndOfFrame();
        engine::Image* image = screenFadeImage.get();
        // The image can be destroyed during the wait, so it is fetched and tested again before the
        // write.
        if (!image) co_return;
        // Ends on exactly 0 instead of a small remainder or a negative value, which is what lets
        // the loop condition stop.
        tempColor.a = tempColor.a <= step ? 0.f : tempColor.a - step;
        image->color = engine::Color{tempColor.r, tempColor.g, tempColor.b, tempColor.a};
    }
}
