#pragma once
// Sets the animation trigger "Animate" waitTime seconds after it starts, then every repeateTime.
#include "engine/Reflect.hpp"

namespace engine {
class Animator;
}

class WaitAndAnimate : public engine::Component {
    SKY_COMPONENT(WaitAndAnimate, engine::Component)
public:
    engine::Ref<engine::Animator> _animator;
    float waitTime = 0;
    float repeateTime = 0;

    void Start() override;
    void Animate();
};
