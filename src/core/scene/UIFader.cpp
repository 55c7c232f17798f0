/*
 * Fades an image's alpha linearly in a coroutine: Fade starts it, and it waits out the delay,
 * switches the image's object on and steps the alpha once a frame.
 */
#include "core/scene/UIFader.hpp"

#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Image.hpp"

SKY_DEFINE_COMPONENT(UIFader) { r.Field("img", &UIFader::img); }

void UIFader::Fade(FadeDir fadeDir, float fadeDuration, float StartDelay) {
    if (!img) return;
    StartCoroutine(FadeRoutine(fadeDir, fadeDuration, StartDelay));
}

engine::Routine UIFader::FadeRoutine(FadeDir fadeDir, float fadeDuration, float StartDelay) {
    co_await engine::WaitForSeconds(StartDelay);
    // The image can go away during a wait, so it is tested again after each one.
    if (!img) co_return;
    const bool in = fadeDir == FadeDir::FadeIn;
    const float from = in ? 1.f : 0.f, to = in ? 0.f : 1.f;
    img->gameObject()->SetActive(true);
    img->SetAlpha(from);
    float t = 0;
    while (t < 1) {
        if (!img) co_return;
        img->SetAlpha(engine::Mathf::Lerp(from, to, t));
        // A duration of zero or less finishes in one step and avoids the division by zero.
        t += fadeDuration > 0 ? engine::Time::deltaTime() / fadeDuration : 1.f;
        co_await engine::NextFrame();
    }
    if (!img) co_return;
    // The loop ends without drawing t = 1, so the exact end value is set here.
    img->SetAlpha(to);
    if (in) img->gameObject()->SetActive(false);
}
