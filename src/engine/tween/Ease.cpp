/*
 * Maps an ease and a progress value to an eased fraction, using one prebuilt tweeny curve per
 * ease. Evaluate picks the curve by the enum's numeric value, so the enum order, the curve count
 * and the switch in Curve must stay in step. RegisterEaseNames gives data files the same set by
 * name.
 */
#include "engine/tween/Ease.hpp"

#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <tweeny.h>

#include <array>

namespace engine {
namespace {

// A damped overshoot that settles on the end value.
float SpringCurve(float p, float start, float end) {
    // A p above 1 would raise a negative number to a fractional power below and give NaN.
    p = Mathf::Clamp01(p);
    // Both ends are exact: at p = 0 the sine and p are 0, so v is 0; at p = 1 the power term
    // vanishes and the last factor is 1, so v is 1.
    float v = (std::sin(p * Mathf::PI * (0.2f + 2.5f * p * p * p)) * std::pow(1.f - p, 2.2f) + p) * (1.f + 1.2f * (1.f - p));
    return start + (end - start) * v;
}

tweeny::tween<float> Curve(Ease e) {
    // via sets the easing of the segment just added, so the segment must exist before the switch.
    auto t = tweeny::from(0.f).to(1.f).during(1000);
    switch (e) {
        case Ease::Linear: t.via(tweeny::easing::linear); break;
        case Ease::InQuad: t.via(tweeny::easing::quadraticIn); break;
        case Ease::OutQuad: t.via(tweeny::easing::quadraticOut); break;
        case Ease::InOutQuad: t.via(tweeny::easing::quadraticInOut); break;
        case Ease::InCubic: t.via(tweeny::easing::cubicIn); break;
        case Ease::OutCubic: t.via(tweeny::easing::cubicOut); break;
        case Ease::InOutCubic: t.via(tweeny::easing::cubicInOut); break;
        case Ease::InSine: t.via(tweeny::easing::sinusoidalIn); break;
        case Ease::OutSine: t.via(tweeny::easing::sinusoidalOut); break;
        case Ease::InOutSine: t.via(tweeny::easing::sinusoidalInOut); break;
        case Ease::InBack: t.via(tweeny::easing::backIn); break;
        case Ease::OutBack: t.via(tweeny::easing::backOut); break;
        case Ease::InOutBack: t.via(tweeny::easing::backInOut); break;
        case Ease::InElastic: t.via(tweeny::easing::elasticIn); break;
        case Ease::OutElastic: t.via(tweeny::easing::elasticOut); break;
        case Ease::InOutElastic: t.via(tweeny::easing::elasticInOut); break;
        case Ease::InBounce: t.via(tweeny::easing::bounceIn); break;
        case Ease::OutBounce: t.via(tweeny::easing::bounceOut); break;
        // tweeny has no spring easing of this shape, so the curve is passed in as a function.
        case Ease::Spring: t.via([](float p, float a, float b) { return SpringCurve(p, a, b); }); break;
    }
    return t;
}

// Relies on Spring being the last enumerator. One added after it would be out of range and
// evaluate as Linear.
constexpr size_t kEaseCount = static_cast<size_t>(Ease::Spring) + 1;

}  // namespace

float Evaluate(Ease ease, float progress) {
    // One curve per ease, built once; seeking does not allocate.
    static std::array<tweeny::tween<float>, kEaseCount> curves = [] {
        std::array<tweeny::tween<float>, kEaseCount> a;
        for (size_t i = 0; i < kEaseCount; ++i) a[i] = Curve(static_cast<Ease>(i));
        return a;
    }();
    auto i = static_cast<size_t>(ease);
    if (i >= kEaseCount) i = 0;
    // NaN and infinity count as finished, so bad timing lands on the end value instead of
    // spreading into the target.
    if (!std::isfinite(progress)) progress = 1.f;
    return curves[i].seek(progress, true);
}

// A new ease needs an entry here as well as a case in Curve, or data cannot name it.
void RegisterEaseNames() {
    RegisterEnum<Ease>({{"Linear", Ease::Linear},         {"InQuad", Ease::InQuad},
                        {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},
                        {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
                        {"InOutCubic", Ease::InOutCubic}, {"InSine", Ease::InSine},
                        {"OutSine", Ease::OutSine},       {"InOutSine", Ease::InOutSine},
                        {"InBack", Ease::InBack},         {"OutBack", Ease::OutBack},
                        {"InOutBack", Ease::InOutBack},   {"InElastic", Ease::InElastic},
                        {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
                        {"InBounce", Ease::InBounce},     {"OutBounce", Ease::OutBounce},
                        {"Spring", Ease::Spring}});
}

}  // namespace engine
