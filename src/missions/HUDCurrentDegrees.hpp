#pragma once
// On a text: shows the compass heading in whole degrees every frame.
#include "engine/Component.hpp"

namespace engine {
class Text;
}

class HUDCurrentDegrees : public engine::Component {
    SKY_COMPONENT(HUDCurrentDegrees, engine::Component)
public:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Text> text_;
};
