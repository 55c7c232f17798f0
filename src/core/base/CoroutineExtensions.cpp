/*
 * Runs a callback later: after a delay, once a fade image is nearly opaque, or once ads consent is
 * given. The public methods start the matching coroutine on this component and return at once; an
 * empty callback is skipped.
 */
#include "core/base/CoroutineExtensions.hpp"

#include "core/base/GameSignals.hpp"
#include "engine/ui/Image.hpp"

SKY_DEFINE_COMPONENT(CoroutineExtensions) { Singleton<CoroutineExtensions>::ReflectSingleton(r); }

// Parameters are taken by value because the coroutine frame must own them across the wait.
engine::Routine CoroutineExtensions::AfterTime(float timeToWait, Action functionToCall) {
    co_await engine::WaitForSeconds(timeToWait);
    if (functionToCall) functionToCall();
}

engine::Routine CoroutineExtensions::AfterRealTime(float timeToWait, Action functionToCall) {
    co_await engine::WaitForSecondsRealtime(timeToWait);
    if (functionToCall) functionToCall();
}

engine::Routine CoroutineExtensions::WhenBlack(engine::Ref<engine::Image> image, Action functionToCall) {
    while (true) {
        // Fetched again on each pass, as the image may be destroyed during the wait; in that case
        // the routine ends without calling back.
        engine::Image* img = image.get();
        if (!img) co_return;
        // Alpha 0.94 waits for another fixed step, 0.95 goes on; an image already that dark needs
        // no wait.
        if (img->color.a >= 0.95f) break;
        co_await engine::WaitForFixedUpdate();
    }
    if (functionToCall) functionToCall();
}

void CoroutineExtensions::ReturnEventWhenScreenIsBlack(engine::Image* screenFadeImage, Action functionToCall) {
    StartCoroutine(WhenBlack(screenFadeImage, std::move(functionToCall)));
}

void CoroutineExtensions::ReturnEventAfterTime(float timeToWait, Action functionToCall) {
    StartCoroutine(AfterTime(timeToWait, std::move(functionToCall)));
}

void CoroutineExtensions::ReturnEventAfterTime_RealTime(float timeToWait, Action functionToCall) {
    StartCoroutine(AfterRealTime(timeToWait, std::move(functionToCall)));
}

engine::Routine CoroutineExtensions::WaitUntilConsentIsTaken_Coroutine(Action functionToCall) {
    while (true) {
        bool consented = false;
        // Listeners answer by setting the flag; if none does, it stays false and the question is
        // repeated at the end of the frame.
        GameSignals::AdsConsentAsked().Invoke(consented);
        if (consented) break;
        co_await engine::WaitForEndOfFrame();
    }
    if (functionToCall) functionToCall();
}

void CoroutineExtensions::WaitUntilConsentIsTaken(Action functionToCall) {
    StartCoroutine(WaitUntilConsentIsTaken_Coroutine(std::move(functionToCall)));
}
