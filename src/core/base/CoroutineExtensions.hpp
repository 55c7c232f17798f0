#pragma once
// Delayed callbacks run as routines on this host; pending ones are dropped when the
// host's object is destroyed or deactivated.
#include "core/base/Singleton.hpp"

#include <functional>

namespace engine {
class Image;
}

class CoroutineExtensions : public Singleton<CoroutineExtensions> {
    SKY_COMPONENT(CoroutineExtensions, Singleton<CoroutineExtensions>)
public:
    using Action = std::function<void()>;

    // Once, after `timeToWait` seconds of game time (stands still at a time scale of 0).
    void ReturnEventAfterTime(float timeToWait, Action functionToCall);
    // Once, after `timeToWait` seconds of real time (runs while the game is paused).
    void ReturnEventAfterTime_RealTime(float timeToWait, Action functionToCall);

    // Once, as soon as the image's alpha is 0.95 or more: checked at once, then after every
    // physics step (so a paused game holds it). Dropped if the image goes away first.
    void ReturnEventWhenScreenIsBlack(engine::Image* screenFadeImage, Action functionToCall);
    // Once the ad consent is obtained or not required: asked at once, then at the end of
    // every frame. Without a consent controller it keeps waiting.
    void WaitUntilConsentIsTaken(Action functionToCall);
    // The routine behind it; the ad wrappers start it on the host themselves.
    static engine::Routine WaitUntilConsentIsTaken_Coroutine(Action functionToCall);

private:
    static engine::Routine AfterTime(float timeToWait, Action functionToCall);
    static engine::Routine AfterRealTime(float timeToWait, Action functionToCall);
    static engine::Routine WhenBlack(engine::Ref<engine::Image> image, Action functionToCall);
};
