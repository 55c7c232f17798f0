#pragma once
// The in-call timer: minutes and seconds of game time since the in-call screen opened.
#include "engine/Reflect.hpp"

#include <string>

namespace engine {
class Text;
}

class CallTimeUpdater : public engine::Component {
    SKY_COMPONENT(CallTimeUpdater, engine::Component)
public:
    engine::Ref<engine::Text> callTimerText;
    float timeSinceeCall = 0.f;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    // "{0:00}:{1:00}" of the whole seconds: 75 s gives "01:15".
    static std::string Format(float seconds);
};
