#pragma once
// Easing curves for tweens: progress 0..1 to an eased fraction (0 at 0, 1 at 1; back, elastic
// and spring overshoot in between).
namespace engine {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InSine, OutSine, InOutSine,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce,
    Spring
};

float Evaluate(Ease ease, float progress);
// Registers the ease names for data ("OutQuad", ...).
void RegisterEaseNames();

}  // namespace engine
