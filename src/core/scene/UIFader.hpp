#pragma once
// Fades an image in (alpha 1 to 0, then off) or out (0 to 1, left on) after a delay.
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"

namespace engine {
class Image;
}

enum class FadeDir { FadeIn, FadeOut };

class UIFader : public engine::Component {
    SKY_COMPONENT(UIFader, engine::Component)
public:
    engine::Ref<engine::Image> img;
    void Fade(FadeDir fadeDir, float fadeDuration, float StartDelay);

private:
    engine::Routine FadeRoutine(FadeDir fadeDir, float fadeDuration, float StartDelay);
};
