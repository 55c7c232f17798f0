#pragma once
// Developer readout: the average frame rate since the last restart of the count, refreshed
// every updateInterval seconds; the count restarts at the first refresh and then once a minute.
#include "engine/Input.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class Text;
}

class AverageFPSCounter : public engine::Component {
    SKY_COMPONENT(AverageFPSCounter, engine::Component)
public:
    engine::Ref<engine::Text> fpsText;
    float updateInterval = 0.5f;
    // A key that shows and hides the readout (its text's object); None: always as the scene left it.
    engine::KeyCode toggleKey = engine::KeyCode::None;

    void Start() override;
    void Update() override;

private:
    float timeLeft_ = 0;
    float resetTimer_ = 0;
    float sum_ = 0;
    int frames_ = 0;
};
